#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/syserror.h"
#include "platform/winpath.h"
#include "platform/workdir.h"
#include "platform/workdir_os.h"

namespace tq {

namespace {

constexpr wchar_t name_start[] = L".tqbook-";

HANDLE handle_of(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

std::string joined(const std::string& parent, const std::string& name) {
  if (parent.empty()) return name;
  const char last = parent.back();
  return last == '/' || last == '\\' || (parent.size() == 2 && last == ':') ? parent + name : parent + "\\" + name;
}

// Removes the files in the directory, links and junctions as themselves, the lock last,
// once nothing else is found; returns how many entries it found and how many it removed.
RemovalPass empty_directory(const std::wstring& dir) {
  RemovalPass pass;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return pass;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L".." || name == L"lock") continue;
    ++pass.found;
    const std::wstring path = dir + L"\\" + name;
    bool gone = false;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      gone = RemoveDirectoryW(path.c_str()) != 0;  // a junction, or an empty directory
    } else {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      gone = DeleteFileW(path.c_str()) != 0;
    }
    pass.removed += gone ? 1 : 0;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  if (pass.found == 0) DeleteFileW((dir + L"\\lock").c_str());
  return pass;
}

// Over again while a writer still makes files there; false when a pass removes nothing
// of what it finds, which no later pass would.
bool emptied(const std::wstring& dir) {
  for (int pass = 0; pass < 1000; ++pass) {
    const RemovalPass p = empty_directory(dir);
    if (p.found == 0) return true;
    if (p.removed == 0) return false;
  }
  return false;
}

bool remove_system_tree(const std::wstring& dir) {
  for (int round = 0; round < 1000; ++round) {
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;  // never followed
    if (!emptied(dir)) return false;
    if (RemoveDirectoryW(dir.c_str())) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    if (error != ERROR_DIR_NOT_EMPTY) return false;
    Sleep(0);
  }
  return false;
}

// The lock file opened for no sharing at all: a run's own handle to it keeps every
// other open away while the run lives, and the system closes it however the run ends.
// With the right to delete it: a leftover's unwritten lock goes through the handle that
// found it so.
HANDLE open_lock(const std::wstring& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The buffer that holds what this process's token tells of it (a TOKEN_USER for
// TokenUser, a TOKEN_OWNER for TokenOwner); empty when the system cannot tell.
std::string token_info(TOKEN_INFORMATION_CLASS what) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
  DWORD size = 0;
  GetTokenInformation(token, what, nullptr, 0, &size);
  std::string buffer(size, '\0');
  if (size == 0 || !GetTokenInformation(token, what, buffer.data(), size, &size)) buffer.clear();
  CloseHandle(token);
  return buffer;
}

PSID user_sid(std::string& token_user) { return reinterpret_cast<TOKEN_USER*>(token_user.data())->User.Sid; }

// Full control for this user alone, for the directory and what is made in it.
std::wstring private_descriptor() {
  std::string user = token_info(TokenUser);
  wchar_t* sid = nullptr;
  if (user.empty() || !ConvertSidToStringSidW(user_sid(user), &sid)) return L"";
  std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
  LocalFree(sid);
  return sddl;
}

// The directory is owned by this user, or by the owner this user's token gives what it
// makes (run as an administrator, the administrators), and its access list lets no one
// else in but the system itself, which may enter any directory (as root may on POSIX):
// as a run makes its own.
bool is_private(const std::wstring& dir) {
  std::string user = token_info(TokenUser);
  std::string makes_owner = token_info(TokenOwner);
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  if (user.empty() || makes_owner.empty() ||
      GetNamedSecurityInfoW(dir.c_str(), SE_FILE_OBJECT, what, &owner, nullptr, &dacl, nullptr, &descriptor) !=
          ERROR_SUCCESS) {
    return false;
  }
  const PSID made_owner = reinterpret_cast<TOKEN_OWNER*>(makes_owner.data())->Owner;
  // No list at all lets everyone in.
  bool only = dacl && owner && (EqualSid(owner, user_sid(user)) || EqualSid(owner, made_owner));
  for (DWORD i = 0; only && i < dacl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) only = false;
    if (!only || ace->AceType == ACCESS_DENIED_ACE_TYPE) continue;
    const PSID sid = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
    only = ace->AceType == ACCESS_ALLOWED_ACE_TYPE &&
           (EqualSid(sid, user_sid(user)) || IsWellKnownSid(sid, WinLocalSystemSid));
  }
  LocalFree(descriptor);
  return only;
}

bool make_private_directory(const std::wstring& path) {
  const std::wstring sddl = private_descriptor();
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
  if (!sddl.empty() &&
      !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sa.lpSecurityDescriptor,
                                                            nullptr)) {
    return false;
  }
  const BOOL made = CreateDirectoryW(path.c_str(), sa.lpSecurityDescriptor ? &sa : nullptr);
  const DWORD error = GetLastError();
  if (sa.lpSecurityDescriptor) LocalFree(sa.lpSecurityDescriptor);
  SetLastError(error);
  return made != 0;
}

std::string random_name() {
  static constexpr char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::string name = ".tqbook-";
  for (int i = 0; i < 6; ++i) name += chars[device() % (sizeof chars - 1)];
  return name;
}

// The open lock holds the mark and nothing else.
bool holds_mark(HANDLE lock) {
  char bytes[work_dir_mark.size() + 1];
  DWORD got = 0;
  return ReadFile(lock, bytes, sizeof bytes, &got, nullptr) && got == work_dir_mark.size() &&
         std::string_view(bytes, got) == work_dir_mark;
}

// The open lock holds nothing: its run was killed between making it and writing the mark.
bool is_unwritten(HANDLE lock) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(lock, &size) && size.QuadPart == 0;
}

// What the directory holds beside its lock: nothing; only files named as a run names
// them; or anything else, such as a directory, a link or junction, or a file of a kind
// a run never makes.
enum class Beside { nothing, run_files, other };

Beside beside_lock(const std::wstring& dir) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return Beside::other;
  Beside beside = Beside::nothing;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L".." || name == L"lock") continue;
    const bool run_file = !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                          is_work_file_name(narrow(name));
    beside = run_file ? Beside::run_files : Beside::other;
  } while (beside != Beside::other && FindNextFileW(search, &found));
  FindClose(search);
  return beside;
}

// Removes the directory if a run made it and has ended: its lock free (another user's
// lets no one else open it; a live run's is in use), and either holding the mark with
// only a run's files beside it, or empty and alone in a private directory. An unwritten
// lock is deleted through the handle that found it so, then the directory if it is
// still empty. Without a lock the directory is being made (its run makes it again when
// it is gone) or was emptied by a run killed as it removed it: only an empty one goes.
void remove_if_leftover(const std::wstring& leftover) {
  const HANDLE lock = open_lock(leftover + L"\\lock", OPEN_EXISTING);
  if (lock == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) RemoveDirectoryW(leftover.c_str());
    return;
  }
  const Beside beside = beside_lock(leftover);
  if (beside != Beside::other && holds_mark(lock)) {
    CloseHandle(lock);
    (void)remove_system_tree(leftover);
    return;
  }
  FILE_DISPOSITION_INFO deleted{TRUE};
  const bool unwritten = beside == Beside::nothing && is_unwritten(lock) && is_private(leftover) &&
                         SetFileInformationByHandle(lock, FileDispositionInfo, &deleted, sizeof deleted);
  CloseHandle(lock);
  if (unwritten) RemoveDirectoryW(leftover.c_str());
}

// Writes the mark into the lock just made; false, with the system's error, if it cannot.
bool write_mark(HANDLE lock) {
  DWORD put = 0;
  if (!WriteFile(lock, work_dir_mark.data(), static_cast<DWORD>(work_dir_mark.size()), &put, nullptr)) return false;
  if (put == work_dir_mark.size()) return true;
  SetLastError(ERROR_DISK_FULL);
  return false;
}

}  // namespace

bool remove_work_tree(const std::string& path) { return remove_system_tree(system_path(path)); }

void remove_leftover_workdirs(const std::string& parent) {
  const std::wstring dir = system_path(parent.empty() ? "." : parent);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((dir + L"\\" + name_start + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !is_work_dir_name(narrow(found.cFileName))) {
      continue;
    }
    remove_if_leftover(dir + L"\\" + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool WorkDir::make(const std::string& parent) {
  remove_leftover_workdirs(parent);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = joined(parent, random_name());
    if (!make_private_directory(system_path(name))) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      reason_ = last_error_text();
      return false;
    }
    // Made and held in one call: no other run can open it from the moment it exists.
    const HANDLE lock = open_lock(system_path(name + "\\lock"), CREATE_NEW);
    if (lock != INVALID_HANDLE_VALUE && write_mark(lock)) {
      path_ = name;
      lock_ = reinterpret_cast<std::intptr_t>(lock);
      return true;
    }
    if (lock != INVALID_HANDLE_VALUE) {
      reason_ = last_error_text();
      CloseHandle(lock);
      (void)remove_work_tree(name);
      return false;
    }
    // Another run took the empty directory for a leftover's: it is made again.
    const DWORD error = GetLastError();
    if (error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_NOT_FOUND) {
      reason_ = last_error_text();
      (void)remove_work_tree(name);
      return false;
    }
  }
  reason_ = "File exists";
  return false;
}

void WorkDir::remove() {
  if (path_.empty()) return;
  if (lock_ != -1) CloseHandle(handle_of(lock_));
  lock_ = -1;
  (void)remove_work_tree(path_);
  path_.clear();
}

WorkFile::~WorkFile() {
  if (handle_ != -1) CloseHandle(handle_of(handle_));
}

bool WorkFile::create(const std::string& path) {
  const HANDLE h = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    reason_ = last_error_text();
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool WorkFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (!WriteFile(handle_of(handle_), bytes.data(), want, &put, nullptr) || put == 0) {
      reason_ = put == 0 && GetLastError() == ERROR_SUCCESS ? "No space left on device" : last_error_text();
      return false;
    }
    bytes.remove_prefix(put);
  }
  return true;
}

// With its offset given, a write of a synchronous handle is one of its own, whatever
// other threads write meanwhile.
bool WorkFile::write_at(std::uint64_t offset, std::string_view bytes, std::string& reason) const {
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD put = 0;
    if (!WriteFile(handle_of(handle_), bytes.data(), want, &put, &where) || put == 0) {
      reason = put == 0 && GetLastError() == ERROR_SUCCESS ? "No space left on device" : last_error_text();
      return false;
    }
    bytes.remove_prefix(put);
    offset += put;
  }
  return true;
}

bool WorkFile::close() {
  const HANDLE h = handle_of(handle_);
  handle_ = -1;
  if (h != INVALID_HANDLE_VALUE && !CloseHandle(h)) {
    reason_ = last_error_text();
    return false;
  }
  return true;
}

std::string directory_of(const std::string& file_path) {
  const std::size_t sep = file_path.find_last_of("\\/");
  if (sep != std::string::npos) return file_path.substr(0, sep + 1);
  if (file_path.size() >= 2 && file_path[1] == ':') return file_path.substr(0, 2);
  return "";
}

std::string temp_directory() {
  wchar_t dir[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  return n > 0 && n <= MAX_PATH + 1 ? narrow(std::wstring_view(dir, n)) : ".";
}

namespace {

// The access control list of a file, held for another file to take.
class FileAccess {
 public:
  explicit FileAccess(const std::wstring& path) {
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl_,
                              nullptr, &descriptor_) != ERROR_SUCCESS) {
      dacl_ = nullptr;
      descriptor_ = nullptr;
    }
  }
  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;
  ~FileAccess() {
    if (descriptor_) LocalFree(descriptor_);
  }

  // Given to the file in the old one's place: the entries it inherited are its folder's
  // again, and a list that inherited none stays so.
  void give_to(const std::wstring& path) const {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!descriptor_ || !GetSecurityDescriptorControl(descriptor_, &control, &revision)) return;
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | (control & SE_DACL_PROTECTED
                                                                       ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    (void)SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, what, nullptr, nullptr, dacl_,
                                nullptr);
  }

 private:
  PACL dacl_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

}  // namespace

// The new file is made in the private working directory, whose access it has: once in
// place it takes the old one's, never wider than that in between.
bool replace_file(const std::string& from, const std::string& to, std::string& reason) {
  const std::wstring target = system_path(to);
  const FileAccess old(target);
  if (MoveFileExW(system_path(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    old.give_to(target);
    return true;
  }
  reason = last_error_text();
  return false;
}

}  // namespace tq
