// Starting and waiting for ruxbeat-cli with CreateProcess: a command line quoted the way the
// C runtime splits it, and the standard handles going to files the child inherits.
#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include <QString>

#include "CliFixture.h"

namespace cli_test {

namespace {

// The processes started and not yet waited for, by their id.
std::map<pid_t, HANDLE> Processes;

std::wstring Wide(const std::string& utf8) {
  return QString::fromStdString(utf8).toStdWString();
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it has blanks
// or quotes, with the backslashes before a quote (or the closing quote) doubled.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    quoted.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    quoted.push_back(*it);
  }
  quoted.push_back(L'"');
  return quoted;
}

HANDLE Inheritable(const fs::path& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::optional<std::wstring> Variable(const std::wstring& name) {
  const DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(name.c_str(), value.data(), size));
  return value;
}

// Starts `commandLine` with the three standard handles (closed here afterwards) as the only ones
// it inherits, and `environment` set on top of ours; the process, or nullptr.
HANDLE Start(std::wstring commandLine, HANDLE in, HANDLE out, HANDLE err,
             const TEnvironment& environment) {
  STARTUPINFOEXW extended{};
  STARTUPINFOW& startup = extended.StartupInfo;
  startup.cb = sizeof extended;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  HANDLE inherited[] = {in, out, err};
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  extended.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  const bool listed =
      ::InitializeProcThreadAttributeList(extended.lpAttributeList, 1, 0, &size) &&
      ::UpdateProcThreadAttribute(extended.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                  inherited, sizeof inherited, nullptr, nullptr);

  // The child inherits our environment: the variables are ours for the moment it starts.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> previous;
  for (const auto& [name, value] : environment) {
    previous.emplace_back(Wide(name), Variable(Wide(name)));
    ::SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
  }
  PROCESS_INFORMATION process{};
  const std::wstring program = fs::path(RUXBEAT_CLI).wstring();
  const bool started =
      listed && ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 DETACHED_PROCESS | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                 &startup, &process);
  if (listed) ::DeleteProcThreadAttributeList(extended.lpAttributeList);
  for (const auto& [name, value] : previous)
    ::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);

  for (HANDLE handle : {in, out, err})
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  if (!started) return nullptr;
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

}  // namespace

std::string NullDevice() {
  return "NUL";
}

pid_t StartCli(const std::vector<std::string>& args, const fs::path& folder,
               const TEnvironment& environment) {
  const std::wstring program = fs::path(RUXBEAT_CLI).wstring();
  // Under Wine the files given to the first program a process starts stay in use after that
  // program has ended, and a test could not remove its folder: the first start is a throwaway
  // one, writing nowhere.
  static const bool firstStartDone = [&program] {
    const HANDLE first = Start(Quoted(program) + L" --version", Inheritable(L"NUL", false),
                               Inheritable(L"NUL", true), Inheritable(L"NUL", true), {});
    if (first) {
      ::WaitForSingleObject(first, 60000);
      ::CloseHandle(first);
    }
    return true;
  }();
  (void)firstStartDone;

  std::wstring commandLine = Quoted(program);
  for (const std::string& arg : args) commandLine += L" " + Quoted(Wide(arg));
  const HANDLE process =
      Start(commandLine, Inheritable(L"NUL", false), Inheritable(folder / "stdout.txt", true),
            Inheritable(folder / "stderr.txt", true), environment);
  if (!process) return -1;
  const auto pid = static_cast<pid_t>(::GetProcessId(process));
  Processes[pid] = process;
  return pid;
}

int WaitCli(pid_t pid, std::chrono::seconds giveUp) {
  const auto found = Processes.find(pid);
  if (found == Processes.end()) return -1;
  const HANDLE process = found->second;
  Processes.erase(found);
  DWORD status = 0;
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp).count();
  if (::WaitForSingleObject(process, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
    return -1;
  }
  ::GetExitCodeProcess(process, &status);
  ::CloseHandle(process);
  return static_cast<int>(status);
}

}  // namespace cli_test
