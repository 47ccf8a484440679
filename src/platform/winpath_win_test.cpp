// The names the Windows program gives the system: whole paths with the long-path prefix,
// and command words put in the code page without a best fit.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/winpath.h"

namespace tq {
namespace {

std::wstring current_dir() {
  wchar_t dir[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, dir);
  std::wstring d(dir, n);
  if (!d.ends_with(L'\\')) d += L'\\';
  return d;
}

TEST(SystemPath, WholeAndPrefixed) {
  const struct {
    const char* name;
    const wchar_t* want;
  } cases[] = {
      {"C:\\dir\\f.txt", L"\\\\?\\C:\\dir\\f.txt"},
      {"C:/dir/./sub/../f.txt", L"\\\\?\\C:\\dir\\f.txt"},
      {"\\\\server\\share\\f.txt", L"\\\\?\\UNC\\server\\share\\f.txt"},
      {"\\\\?\\C:\\kept as given", L"\\\\?\\C:\\kept as given"},
      {"NUL", L"\\\\.\\NUL"},
  };
  for (const auto& c : cases) EXPECT_EQ(system_path(c.name), c.want) << c.name;
  EXPECT_EQ(system_path("f.txt"), L"\\\\?\\" + current_dir() + L"f.txt");
}

TEST(SystemPath, LongerThanMaxPathIsKeptWhole) {
  const std::string a(300, 'a');
  const std::string b(300, 'b');
  const std::wstring wa(300, L'a');
  const std::wstring wb(300, L'b');
  EXPECT_EQ(system_path("C:\\" + a + "\\" + b + "\\BOOK.TXT"), L"\\\\?\\C:\\" + wa + L"\\" + wb + L"\\BOOK.TXT");
  EXPECT_EQ(system_path(a + "/" + b), L"\\\\?\\" + current_dir() + wa + L"\\" + wb);
}

TEST(CodePageNames, CharactersOutsideBecomeQuestionMarks) {
  EXPECT_EQ(narrow(L"BOOK.TXT"), "BOOK.TXT");
  EXPECT_EQ(widen("texts\\BOOK.TXT"), L"texts\\BOOK.TXT");
  // A fullwidth solidus has a best fit in most code pages: the solidus, a separator.
  EXPECT_EQ(narrow(L"a\uff0fb\uff1ac"), name_code_page() == CP_UTF8 ? "a\xef\xbc\x8f" "b\xef\xbc\x9a" "c" : "a?b?c");
  EXPECT_EQ(narrow(widen("caf\xe9")), "caf\xe9");
}

}  // namespace
}  // namespace tq
