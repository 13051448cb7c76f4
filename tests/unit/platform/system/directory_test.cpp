// tests/unit/platform/system/directory_test.cpp -- GetCurrentDirectoryA: the working directory in
// code page 932, and the sizes it reports

#include "platform/win32.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Makes `name` inside a fresh temporary folder the working directory while it lives.
class InFolder {
public:
    explicit InFolder(const std::string& name) : previous_(fs::current_path()) {
        root_ = fs::temp_directory_path() / ("directory-test-" + std::to_string(::getpid()));
        fs::create_directories(root_ / fs::path(name));
        fs::current_path(root_ / fs::path(name));
    }
    ~InFolder() {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    std::string Root() const { return root_.string(); }

private:
    fs::path previous_;
    fs::path root_;
};

TEST(CurrentDirectory, ReportsTheFolderAndTheSizeNeeded) {
    InFolder folder("plain folder");
    const std::string expected = folder.Root() + "/plain folder";
    char buffer[4096];
    DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(length, expected.size());
    // Too small by one (no room for the zero): the size needed, zero included, and nothing written.
    char small[4096];
    small[0] = 'x';
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(expected.size()), small), expected.size() + 1);
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), expected.size() + 1);
}

TEST(CurrentDirectory, NamesComeInCodePage932) {
    // "絵" is 0x8A 0x47 in code page 932; "€" has no form there and shows as '?'.
    InFolder folder("\xE7\xB5\xB5-\xE2\x82\xAC");
    char buffer[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
    EXPECT_EQ(std::string(buffer), folder.Root() + "/\x8A\x47-?");
}

}  // namespace
