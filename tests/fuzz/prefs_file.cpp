// The preference file from any bytes, as a damaged disk or an edit outside the game may leave it: opening it
// never crashes and writes only one-line messages; a file that cannot be used is moved aside, never
// deleted; stray rows are skipped. Whatever the file held, the store then works: a value written and saved
// is there when the file is opened again. The seeds are real preference files with odd rows, so mutations
// reach the row checks as well as the damage checks.
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::filesystem::path g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  sk::fuzz::QuietLog();
  std::string pattern = (fs::temp_directory_path() / "sunkiss-fuzz-prefs-XXXXXX").string();
  if (!mkdtemp(pattern.data())) sk::fuzz::Broken("cannot make a folder for the preference files", pattern);
  g_dir = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sk;
  using namespace sk::fuzz;
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_dir, ec)) fs::remove_all(e.path(), ec);
  const std::string path = (g_dir / "prefs.sqlite3").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));

  LogCapture log;
  // What the store said, shown beside a broken promise.
  auto said = [&log] {
    std::string all;
    for (const LogLine& line : log.Lines()) all += line.text + " | ";
    return all;
  };
  {
    std::unique_ptr<PrefsStore> store = PrefsStore::OpenFile(path);
    Check(store != nullptr, "no store for a preference file");
    (void)store->Count();
    store->SetInt("fuzz check", 42);
    store->SetString("fuzz text", "sand");
    Check(store->Save(), "a store over a reopened file cannot save", said());
  }
  size_t files = 0, asideFiles = 0;
  for (const auto& e : fs::directory_iterator(g_dir, ec)) {
    ++files;
    asideFiles += e.path().filename().string().starts_with("prefs.sqlite3.bad-");
  }
  // A damaged file goes aside whole; a non-empty input is never simply deleted.
  if (log.Count(LogLevel::Error) > 0 && size > 0)
    Check(asideFiles > 0, "a preference file that could not be used was not kept aside", said());
  {
    std::unique_ptr<PrefsStore> again = PrefsStore::OpenFile(path);
    Check(again->GetInt("fuzz check", 0) == 42 && again->GetString("fuzz text") == "sand",
          "a value saved over a reopened file was lost", said());
  }
  for (const LogLine& line : log.Lines())
    Check(line.text.find('\n') == std::string::npos && line.text.find('\r') == std::string::npos,
          "a log line of more than one line", line.text);
  return 0;
}
