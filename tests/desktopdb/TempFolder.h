// A fresh folder under the system's temporary directory, removed with everything in it when the
// test that made it ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class TTempFolder {
 public:
  TTempFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "qf_desktopdb_XXXXXX").string();
    if (mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    FPath = Pattern;
  }
  ~TTempFolder() {
    std::error_code Ec;
    std::filesystem::remove_all(FPath, Ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }

  std::filesystem::path Write(const std::string& Name, const std::string& Bytes) const {
    std::filesystem::path File = FPath / Name;
    std::ofstream(File, std::ios::binary) << Bytes;
    return File;
  }

 private:
  std::filesystem::path FPath;
};
