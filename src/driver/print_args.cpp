// Reading tqprint's command line.
#include <algorithm>
#include <optional>

#include "driver/isnumeric.h"
#include "driver/options.h"
#include "driver/print_command.h"
#include "platform/decimal.h"

namespace tq {

namespace {

// apply switches on these ids; a new option needs one here, a row in the table and a case there.
enum class Opt {
  format, standalone, ranges, range_style, letter_case, no_headings, terms, omit, fold, sort, max_locators,
  front_matter, text, first_page, lines_per_page, suggest, suggest_words, help, version
};

// No row has a letter, so every short option is refused. A new name can make a shortening
// ambiguous that worked before: "--he" is help only while no other name begins with it.
constexpr Option<Opt> options[] = {
    {"format", Opt::format, true},        {"standalone", Opt::standalone, false}, {"ranges", Opt::ranges, true},
    {"range-style", Opt::range_style, true}, {"case", Opt::letter_case, true},   {"no-headings", Opt::no_headings, false},
    {"terms", Opt::terms, true},          {"omit", Opt::omit, true},             {"fold", Opt::fold, false},
    {"sort", Opt::sort, true},            {"max-locators", Opt::max_locators, true},
    {"front-matter", Opt::front_matter, false},
    {"text", Opt::text, true},            {"first-page", Opt::first_page, true},
    {"lines-per-page", Opt::lines_per_page, true}, {"suggest", Opt::suggest, false},
    {"suggest-words", Opt::suggest_words, true},
    {"help", Opt::help, false},           {"version", Opt::version, false},
};

// choose casts a name's place to the setting's type, so the names must keep the order of its
// values: "chicago" is stored as 1.
constexpr std::string_view range_style_names[] = {"expanded", "chicago", "minimal"};
constexpr std::string_view case_names[] = {"lower", "capital", "upper"};

// The value's place among the names, or an error naming them.
template <std::size_t N>
std::optional<std::size_t> choice(std::string_view value, const std::string_view (&names)[N], std::string_view option,
                                  std::string& error) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == value) return i;
  }
  error = "invalid argument '" + std::string(value) + "' for '--" + std::string(option) + "'\nValid arguments are:";
  for (const std::string_view n : names) error += "\n  - '" + std::string(n) + "'";
  return std::nullopt;
}

// A number of pages: digits alone; beyond any run the index can hold, the same as none.
std::optional<unsigned> page_count(std::string_view value) {
  // find_first_not_of finds nothing in an empty text, so that is refused by its own test; a sign
  // or a point is refused too.
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  unsigned n = 0;
  // The cap at each digit also keeps the product from overflowing: "4294967297" stays at 100000
  // from its sixth digit on instead of wrapping to 1.
  for (const char c : value) n = std::min(n * 10 + static_cast<unsigned>(c - '0'), 100000u);
  return n;
}

// The text's first page or its lines a page, read as tqbook reads them: digits, '-' and
// '.' (12.5 is 12, -3 is -3), kept in 16 bits.
bool page_setting(PrintArgs& got, const GivenOption<Opt>& o, const std::string& value, std::string& error) {
  // isnumeric passes the empty text, so that needs its own test.
  if (value.empty() || !isnumeric(value)) {
    error = "invalid argument '" + value + "' for '--" + std::string(o.name) + "': give a number";
    return false;
  }
  const std::int32_t n = decimal_value(value);
  if (o.id == Opt::first_page) {
    // The cast wraps modulo 65536: an n of -3 is kept as 65533, and 70000 as 4464.
    got.text_settings.pageno = static_cast<std::uint16_t>(n);
  } else {
    // Marks that a number of lines was given; the first page sets no such flag.
    got.text_settings.lines_flag = true;
    got.text_settings.linesperpage = static_cast<std::int16_t>(n);
  }
  return true;
}

// The value of an option that names one of names, into `into`.
template <typename T, std::size_t N>
bool choose(const GivenOption<Opt>& o, const std::string_view (&names)[N], T& into, std::string& error) {
  const std::optional<std::size_t> i = choice(o.value, names, o.name, error);
  // A wrong value leaves the setting as it was.
  if (i) into = static_cast<T>(*i);
  return i.has_value();
}

// The value of an option that is a count, into `into`; the error says what it counts.
template <typename T>
bool count(const GivenOption<Opt>& o, T& into, std::string_view counts, std::string& error) {
  // The number arrives capped at 100000, and 0 is taken like any other; what 0 stands for is up to
  // the setting.
  const std::optional<unsigned> n = page_count(o.value);
  if (n) into = *n;
  if (!n) error = "invalid argument '" + o.value + "' for '--" + std::string(o.name) + "': " + std::string(counts);
  return n.has_value();
}

// Applies one option with its value; false, with error set, when the value is wrong.
bool apply(PrintArgs& got, const GivenOption<Opt>& o, std::string& error) {
  PrintSettings& s = got.settings;
  switch (o.id) {
    case Opt::format: return choose(o, format_names, s.format, error);
    case Opt::range_style: return choose(o, range_style_names, s.ranges.style, error);
    // Noted apart, because the letter case alone cannot show whether it was asked for or is the
    // default.
    case Opt::letter_case: got.case_given = true; return choose(o, case_names, s.letter_case, error);
    case Opt::sort: return choose(o, sort_order_names, s.order, error);
    case Opt::max_locators:
      return count(o, s.max_locators, "give the number of pages and ranges an entry may have, 0 for any", error);
    case Opt::ranges: return count(o, s.ranges.shortest, "give the number of pages a range needs, 0 for none", error);
    case Opt::suggest_words: return count(o, got.suggest_words, "give how many words to suggest", error);
    case Opt::standalone: s.standalone = true; return true;
    case Opt::no_headings: s.headings = false; return true;
    case Opt::fold: s.fold = true; return true;
    case Opt::front_matter: got.front_matter = true; return true;
    // Given twice, the later file replaces the earlier one, while each --omit adds to a list.
    case Opt::terms: got.terms = o.value; return true;
    case Opt::text: got.text = o.value; return true;
    case Opt::first_page:
    case Opt::lines_per_page: return page_setting(got, o, o.value, error);
    case Opt::suggest: got.suggest = true; return true;
    case Opt::omit: got.omit.push_back(o.value); return true;
    case Opt::help: got.action = PrintArgs::Action::help; return true;
    case Opt::version: got.action = PrintArgs::Action::version; return true;
  }
  return true;
}

}  // namespace

PrintArgs read_print_args(const std::vector<std::string>& args) {
  PrintArgs got;
  if (args.empty()) return got;
  const CommandLine<Opt> line = read_command_line(args, options);
  // Set before the options are applied, as the loop below takes any other action for help or
  // version.
  got.action = PrintArgs::Action::print;
  got.files = line.operands;
  // The list holds just the options before the wrong argument, so a bad value among them is the
  // earlier mistake and replaces this one: "--case=x --bogus" reports --case.
  std::string error = line.wrong;
  for (const GivenOption<Opt>& o : line.options) {
    std::string wrong_value;
    if (!apply(got, o, wrong_value)) {
      error = wrong_value;
      break;
    }
    // Help and version return before any error is looked at, so "--help --bogus" gives help, but
    // "--case=x --help" stops at the bad value first.
    if (got.action != PrintArgs::Action::print) return got;
  }
  if (!error.empty()) {
    got.action = PrintArgs::Action::bad_option;
    got.bad_option = error;
  }
  return got;
}

}  // namespace tq
