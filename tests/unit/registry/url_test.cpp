#include "registry/url.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace mos {
namespace {

/// "scheme|host|port|path", or "invalid".
std::string taken(const std::optional<Url>& url) {
    if (!url) {
        return "invalid";
    }
    return (url->scheme == UrlScheme::Https ? "https|" : "http|") + url->host + "|" +
           std::to_string(url->port) + "|" + url->path;
}

struct SplitCase {
    const char* name;
    std::string text;
    std::string expected;
};

class SplitUrl : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitUrl, TakesTheTextApart) {
    EXPECT_EQ(taken(splitUrl(GetParam().text)), GetParam().expected) << GetParam().text;
}

const std::string longHost(255, 'h');
const std::string longPath = "/" + std::string(2046, 'p');

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitUrl,
    testing::Values(
        SplitCase{"HttpsWithoutPortIs443", "https://host/x", "https|host|443|/x"},
        SplitCase{"HttpWithoutPortIs80", "http://host/x", "http|host|80|/x"},
        SplitCase{"APortIsKept", "http://host:8080/api/v1/x", "http|host|8080|/api/v1/x"},
        SplitCase{"HttpsWithAPort", "https://host:80/", "https|host|80|/"},
        SplitCase{"PortZeroIsTheSchemesOwn", "https://host:0/x", "https|host|443|/x"},
        SplitCase{"AnEmptyPortIsTheSchemesOwn", "http://host:/x", "http|host|80|/x"},
        SplitCase{"TheLargestPort", "http://host:65535/", "http|host|65535|/"},
        SplitCase{"APortThatIsTooLarge", "http://host:65536/", "invalid"},
        SplitCase{"APortWithLetters", "http://host:80a/", "invalid"},
        SplitCase{"ANegativePort", "http://host:-1/", "invalid"},
        SplitCase{"APortWithASign", "http://host:+80/", "invalid"},
        SplitCase{"NoPathIsASlash", "http://host", "http|host|80|/"},
        SplitCase{"AQueryWithoutPath", "http://host?q=1", "http|host|80|/?q=1"},
        SplitCase{"AQueryBelongsToThePath", "http://host/a?b=c/d?e", "http|host|80|/a?b=c/d?e"},
        SplitCase{"AFragmentIsDropped", "http://host/a?b#c/d", "http|host|80|/a?b"},
        SplitCase{"AFragmentAfterTheHost", "http://host#c", "http|host|80|/"},
        SplitCase{"ABlankIsEncoded", "http://host/a b?c  d", "http|host|80|/a%20b?c%20%20d"},
        SplitCase{"NothingElseIsEncoded", "http://host/\"<>%\\^`{|}\xc3\xa4",
                  "http|host|80|/\"<>%\\^`{|}\xc3\xa4"},
        SplitCase{"DotSegmentsAreFolded", "http://host/a/./b/../c", "http|host|80|/a/c"},
        SplitCase{"DotsAtTheEndLeaveASlash", "http://host/a/b/..", "http|host|80|/a/"},
        SplitCase{"ADotAtTheEndLeavesASlash", "http://host/a/.", "http|host|80|/a/"},
        SplitCase{"DotsDoNotClimbAboveTheRoot", "http://host/../../a/../../b?q=/../c",
                  "http|host|80|/b?q=/../c"},
        SplitCase{"OnlyDots", "http://host/..", "http|host|80|/"},
        SplitCase{"EmptySegmentsStay", "http://host//a//", "http|host|80|//a//"},
        SplitCase{"UserInformationIsDropped", "http://user:pass@host:81/x", "http|host|81|/x"},
        SplitCase{"UserInformationWithAnAt", "http://user@name@host/x", "http|host|80|/x"},
        SplitCase{"AnAtInThePathIsPath", "http://host/a@b", "http|host|80|/a@b"},
        SplitCase{"AnIpv6AddressKeepsItsBrackets", "http://[::1]:81/x", "http|[::1]|81|/x"},
        SplitCase{"AnIpv6AddressWithoutPort", "https://[::1]", "https|[::1]|443|/"},
        SplitCase{"AnUnclosedBracket", "http://[::1/x", "invalid"},
        SplitCase{"TextBehindTheBracket", "http://[::1]x/", "invalid"},
        SplitCase{"TheSchemeHasNoCase", "HtTpS://Host/", "https|Host|443|/"},
        SplitCase{"AnotherScheme", "ftp://host/", "invalid"},
        SplitCase{"AFile", "file:///etc/passwd", "invalid"},
        SplitCase{"NoScheme", "host/x", "invalid"},
        SplitCase{"NoSchemeButAPort", "localhost:8080", "invalid"},
        SplitCase{"OneSlash", "http:/host/x", "invalid"},
        SplitCase{"ALeadingBlank", " http://host/", "invalid"}, SplitCase{"Empty", "", "invalid"},
        SplitCase{"NoHost", "http:///x", "invalid"},
        SplitCase{"NoHostButAPort", "http://:80/x", "invalid"},
        SplitCase{"NoHostButAUser", "http://user@/x", "invalid"},
        SplitCase{"AHostOf255Characters", "http://" + longHost + "/", "http|" + longHost + "|80|/"},
        SplitCase{"AHostOf256Characters", "http://" + longHost + "h/", "invalid"},
        SplitCase{"APathOf2047Characters", "http://host" + longPath, "http|host|80|" + longPath},
        SplitCase{"ABlankCountsAsOneCharacter", "http://host/" + std::string(2045, 'p') + " ",
                  "http|host|80|/" + std::string(2045, 'p') + "%20"},
        SplitCase{"APathOf2048Characters", "http://host" + longPath + "p", "invalid"},
        SplitCase{"AQueryCountsAsPath", "http://host/?" + std::string(2046, 'q'), "invalid"},
        SplitCase{"ALineFeed", "http://host/a\nb", "invalid"},
        SplitCase{"ACarriageReturn", "http://host/a\rb", "invalid"},
        SplitCase{"ATab", "http://host/a\tb", "invalid"},
        SplitCase{"ADelete", "http://host/a\x7f", "invalid"},
        SplitCase{"AZero", std::string("http://host/a\0b", 15), "invalid"},
        SplitCase{"AControlCharacterInTheFragment", "http://host/a#\n", "invalid"}),
    [](const auto& row) { return row.param.name; });

TEST(JoinUrl, AlwaysWritesThePort) {
    EXPECT_EQ(joinUrl({UrlScheme::Https, "host", 443, "/a?b"}), "https://host:443/a?b");
    EXPECT_EQ(joinUrl({UrlScheme::Http, "[::1]", 81, "/"}), "http://[::1]:81/");
}

TEST(ResolveReference, GivesTheAddressThatAReplyNames) {
    const Url base{UrlScheme::Https, "host", 8443, "/a/b/c?d=/e"};
    EXPECT_EQ(resolveReference(base, ""), "");
    EXPECT_EQ(resolveReference(base, "http://other/x"), "http://other/x");
    EXPECT_EQ(resolveReference(base, "file:///x"), "file:///x");
    EXPECT_EQ(resolveReference(base, "//other:81/x"), "https://other:81/x");
    EXPECT_EQ(resolveReference(base, "/x?y"), "https://host:8443/x?y");
    EXPECT_EQ(resolveReference(base, "?x"), "https://host:8443/a/b/c?x");
    EXPECT_EQ(resolveReference(base, "#x"), "https://host:8443/a/b/c?d=/e#x");
    EXPECT_EQ(resolveReference(base, "x"), "https://host:8443/a/b/x");
    EXPECT_EQ(resolveReference(base, "../x"), "https://host:8443/a/b/../x");
    EXPECT_EQ(resolveReference(base, "x?http://y"), "https://host:8443/a/b/x?http://y");
    EXPECT_EQ(resolveReference(base, "1x:y"), "https://host:8443/a/b/1x:y");
    EXPECT_EQ(resolveReference(base, ":x"), "https://host:8443/a/b/:x");
}

TEST(SameOrigin, LooksAtSchemeHostAndPort) {
    const Url url{UrlScheme::Http, "Host", 80, "/a"};
    EXPECT_TRUE(sameOrigin(url, {UrlScheme::Http, "hOST", 80, "/b"}));
    EXPECT_FALSE(sameOrigin(url, {UrlScheme::Https, "Host", 80, "/a"}));
    EXPECT_FALSE(sameOrigin(url, {UrlScheme::Http, "Hosts", 80, "/a"}));
    EXPECT_FALSE(sameOrigin(url, {UrlScheme::Http, "Host", 81, "/a"}));
}

} // namespace
} // namespace mos
