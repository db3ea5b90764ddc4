#include "store/credentials.h"

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "environment_variable.h"
#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "temporary_directory.h"

namespace mos {
namespace {

using test::EnvironmentVariable;
using test::TemporaryDirectory;

const Credentials alice{"t0ken", "alice", "alice@host", "http://registry"};
constexpr const char* aliceText = "{\n"
                                  "  \"token\": \"t0ken\",\n"
                                  "  \"username\": \"alice\",\n"
                                  "  \"email\": \"alice@host\",\n"
                                  "  \"registryUrl\": \"http://registry\"\n"
                                  "}\n";

auto fields(const Credentials& login) {
    return std::tuple(login.token, login.username, login.email, login.registryUrl);
}

/// A tool home of the test's own, and no token in the environment.
class CredentialsFile : public testing::Test {
protected:
    TemporaryDirectory directory;
    std::filesystem::path home = directory.path() / "made" / "home";
    EnvironmentVariable moss{"MOSS_HOME", home.string()};
    EnvironmentVariable token{"MOS_TOKEN", std::nullopt};

    void write(const std::string& text) const {
        createDirectories(home);
        ASSERT_TRUE(replaceFile(home / "credentials.json", text));
    }
};

TEST(CredentialsText, HasOneKeyALine) {
    EXPECT_EQ(credentialsToText(alice), aliceText);
}

TEST(CredentialsText, ValuesAreNotEscaped) {
    EXPECT_EQ(credentialsToText({"a\"b", "c\\d", "", ""}), "{\n"
                                                           "  \"token\": \"a\"b\",\n"
                                                           "  \"username\": \"c\\d\",\n"
                                                           "  \"email\": \"\",\n"
                                                           "  \"registryUrl\": \"\"\n"
                                                           "}\n");
}

TEST(CredentialsText, KeysInAnotherOrderOnOneLineAreRead) {
    EXPECT_EQ(fields(credentialsFromText(R"({"registryUrl":"http://registry","email":"alice@host",)"
                                         R"("username":"alice","token":"t0ken"})")),
              fields(alice));
}

TEST(CredentialsText, AnEscapedQuotationMarkCutsTheValue) {
    EXPECT_EQ(credentialsFromText(R"({"token":"a\"b"})").token, "a\\");
}

TEST(CredentialsText, ADamagedTextYieldsEmptyFields) {
    EXPECT_EQ(fields(credentialsFromText("no json at all")), fields({}));
}

TEST_F(CredentialsFile, LiesInTheToolHome) {
    EXPECT_EQ(credentialsPath(), home / "credentials.json");
}

TEST_F(CredentialsFile, ReadsBackWhatWasSaved) {
    std::string error;
    ASSERT_TRUE(saveCredentials(alice, error)) << error;
    EXPECT_EQ(readFile(home / "credentials.json"), aliceText);
    const auto loaded = loadCredentials();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fields(*loaded), fields(alice));
}

TEST_F(CredentialsFile, IsReplacedByTheNextLogin) {
    std::string error;
    ASSERT_TRUE(saveCredentials({std::string(500, 'x'), "", "", ""}, error)) << error;
    ASSERT_TRUE(saveCredentials(alice, error)) << error;
    EXPECT_EQ(readFile(home / "credentials.json"), aliceText);
}

TEST_F(CredentialsFile, AMissingFileIsNoLogin) {
    EXPECT_FALSE(loadCredentials());
}

TEST_F(CredentialsFile, AnEmptyFileIsALoginWithEmptyFields) {
    write("");
    const auto loaded = loadCredentials();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fields(*loaded), fields({}));
}

TEST_F(CredentialsFile, ADirectoryInItsPlaceIsALoginWithEmptyFields) {
    createDirectories(home / "credentials.json");
    const auto loaded = loadCredentials();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fields(*loaded), fields({}));
}

TEST_F(CredentialsFile, AFileWhereTheHomeShouldBeIsAnError) {
    createDirectories(home.parent_path());
    ASSERT_TRUE(replaceFile(home, "in the way"));
    std::string error;
    EXPECT_FALSE(saveCredentials(alice, error));
    EXPECT_EQ(error, "Failed to create directory: " +
                         std::make_error_code(std::errc::not_a_directory).message());
}

// Deliberate: the message names the directory, not the file.
TEST_F(CredentialsFile, AFileThatCannotBeOpenedIsReportedWithItsDirectory) {
    createDirectories(home / "credentials.json" / "in the way");
    std::string error;
    EXPECT_FALSE(saveCredentials(alice, error));
    EXPECT_EQ(error, "Failed to open credentials file for writing: " + home.string());
}

TEST_F(CredentialsFile, IsGoneAfterRemoving) {
    write(aliceText);
    std::string error;
    EXPECT_TRUE(removeCredentials(error)) << error;
    EXPECT_FALSE(pathExists(home / "credentials.json"));
}

TEST_F(CredentialsFile, RemovingAMissingFileSucceeds) {
    std::string error;
    EXPECT_TRUE(removeCredentials(error)) << error;
}

TEST_F(CredentialsFile, AFileThatCannotBeRemovedIsReportedWithItsPath) {
    createDirectories(home / "credentials.json" / "in the way");
    std::string error;
    EXPECT_FALSE(removeCredentials(error));
    EXPECT_EQ(error, "Failed to remove credentials file: " + (home / "credentials.json").string());
}

TEST_F(CredentialsFile, AnExplicitTokenBeatsAllOthers) {
    write(aliceText);
    const EnvironmentVariable environment("MOS_TOKEN", "from-environment");
    EXPECT_EQ(resolveToken("explicit"), "explicit");
}

TEST_F(CredentialsFile, TheTokenOfTheEnvironmentBeatsTheSavedOne) {
    write(aliceText);
    const EnvironmentVariable environment("MOS_TOKEN", "from-environment");
    EXPECT_EQ(resolveToken(""), "from-environment");
}

TEST_F(CredentialsFile, AnEmptyTokenInTheEnvironmentDoesNotCount) {
    write(aliceText);
    const EnvironmentVariable environment("MOS_TOKEN", "");
    EXPECT_EQ(resolveToken(""), "t0ken");
}

TEST_F(CredentialsFile, WithoutAnyTokenNobodyIsLoggedIn) {
    EXPECT_EQ(resolveToken(""), "");
}

TEST_F(CredentialsFile, ASavedLoginWithoutTokenIsNone) {
    write(credentialsToText({"", "alice", "", ""}));
    EXPECT_EQ(resolveToken(""), "");
}

} // namespace
} // namespace mos
