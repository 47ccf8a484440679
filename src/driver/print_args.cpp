// Reading tqprint's command line.
#include <algorithm>
#include <optional>

#include "driver/isnumeric.h"
#include "driver/print_command.h"
#include "platform/decimal.h"

namespace tq {

namespace {

enum class Opt {
  format, standalone, ranges, range_style, letter_case, no_headings, terms, omit, fold, text, first_page,
  lines_per_page, suggest, suggest_words, help, version
};

struct OptionName {
  std::string_view name;
  Opt opt;
  bool takes_value;
};

constexpr OptionName options[] = {
    {"format", Opt::format, true},        {"standalone", Opt::standalone, false}, {"ranges", Opt::ranges, true},
    {"range-style", Opt::range_style, true}, {"case", Opt::letter_case, true},   {"no-headings", Opt::no_headings, false},
    {"terms", Opt::terms, true},          {"omit", Opt::omit, true},             {"fold", Opt::fold, false},
    {"text", Opt::text, true},            {"first-page", Opt::first_page, true},
    {"lines-per-page", Opt::lines_per_page, true}, {"suggest", Opt::suggest, false},
    {"suggest-words", Opt::suggest_words, true},
    {"help", Opt::help, false},           {"version", Opt::version, false},
};

constexpr std::string_view range_style_names[] = {"expanded", "chicago", "minimal"};
constexpr std::string_view case_names[] = {"lower", "capital", "upper"};

// The option a name given after "--" stands for: its own, or the one it begins.
const OptionName* option_named(std::string_view given, std::string& error) {
  std::vector<const OptionName*> begun;
  for (const OptionName& o : options) {
    if (o.name == given) return &o;
    if (o.name.starts_with(given)) begun.push_back(&o);
  }
  if (begun.size() == 1) return begun.front();
  if (begun.empty()) {
    error = "unrecognized option '--" + std::string(given) + "'";
  } else {
    error = "option '--" + std::string(given) + "' is ambiguous; possibilities:";
    for (const OptionName* o : begun) error += " '--" + std::string(o->name) + "'";
  }
  return nullptr;
}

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
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  unsigned n = 0;
  for (const char c : value) n = std::min(n * 10 + static_cast<unsigned>(c - '0'), 100000u);
  return n;
}

// The text's first page or its lines a page, read as tqbook reads them: digits, '-' and
// '.' (12.5 is 12, -3 is -3), kept in 16 bits.
bool page_setting(PrintArgs& got, const OptionName& o, const std::string& value, std::string& error) {
  if (value.empty() || !isnumeric(value)) {
    error = "invalid argument '" + value + "' for '--" + std::string(o.name) + "': give a number";
    return false;
  }
  const std::int32_t n = decimal_value(value);
  if (o.opt == Opt::first_page) {
    got.text_settings.pageno = static_cast<std::uint16_t>(n);
  } else {
    got.text_settings.lines_flag = true;
    got.text_settings.linesperpage = static_cast<std::int16_t>(n);
  }
  return true;
}

// Applies one option with its value; false, with error set, when the value is wrong.
bool apply(PrintArgs& got, const OptionName& o, const std::string& value, std::string& error) {
  PrintSettings& s = got.settings;
  std::optional<std::size_t> i;
  switch (o.opt) {
    case Opt::format:
      if (!(i = choice(value, format_names, o.name, error))) return false;
      s.format = static_cast<Format>(*i);
      return true;
    case Opt::range_style:
      if (!(i = choice(value, range_style_names, o.name, error))) return false;
      s.ranges.style = static_cast<RangeStyle>(*i);
      return true;
    case Opt::letter_case:
      if (!(i = choice(value, case_names, o.name, error))) return false;
      s.letter_case = static_cast<LetterCase>(*i);
      got.case_given = true;
      return true;
    case Opt::ranges:
      if (const auto n = page_count(value)) {
        s.ranges.shortest = *n;
        return true;
      }
      error = "invalid argument '" + value + "' for '--ranges': give the number of pages a range needs, 0 for none";
      return false;
    case Opt::standalone: s.standalone = true; return true;
    case Opt::no_headings: s.headings = false; return true;
    case Opt::fold: s.fold = true; return true;
    case Opt::terms: got.terms = value; return true;
    case Opt::text: got.text = value; return true;
    case Opt::first_page:
    case Opt::lines_per_page: return page_setting(got, o, value, error);
    case Opt::suggest: got.suggest = true; return true;
    case Opt::suggest_words:
      if (const auto n = page_count(value)) {
        got.suggest_words = *n;
        return true;
      }
      error = "invalid argument '" + value + "' for '--suggest-words': give how many words to suggest";
      return false;
    case Opt::omit: got.omit.push_back(value); return true;
    case Opt::help: got.action = PrintArgs::Action::help; return true;
    case Opt::version: got.action = PrintArgs::Action::version; return true;
  }
  return true;
}

}  // namespace

PrintArgs read_print_args(const std::vector<std::string>& args) {
  PrintArgs got;
  if (args.empty()) return got;
  got.action = PrintArgs::Action::print;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size() && got.action == PrintArgs::Action::print; ++i) {
    const std::string& arg = args[i];
    if (options_end || arg == "-" || !arg.starts_with("-")) {
      got.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    std::string error;
    if (!arg.starts_with("--")) {
      error = "invalid option -- '" + arg.substr(1, 1) + "'";
    } else {
      const std::size_t eq = arg.find('=');
      const std::string given = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      if (const OptionName* o = option_named(given, error)) {
        std::string value;
        if (eq != std::string::npos && !o->takes_value) {
          error = "option '--" + std::string(o->name) + "' doesn't allow an argument";
        } else if (eq != std::string::npos) {
          value = arg.substr(eq + 1);
        } else if (o->takes_value && i + 1 < args.size()) {
          value = args[++i];
        } else if (o->takes_value) {
          error = "option '--" + std::string(o->name) + "' requires an argument";
        }
        if (error.empty()) apply(got, *o, value, error);
      }
    }
    if (!error.empty()) {
      got.action = PrintArgs::Action::bad_option;
      got.bad_option = error;
    }
  }
  return got;
}

}  // namespace tq
