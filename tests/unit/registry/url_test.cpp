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

struct Row {
    const char* name;
    std::string text;
    std::string expected;
};

class SplitUrl : public testing::TestWithParam<Row> {};

TEST_P(SplitUrl, TakesTheTextApart) {
    EXPECT_EQ(taken(splitUrl(GetParam().text)), GetParam().expected) << GetParam().text;
}

const std::string longHost(255, 'h');
const std::string longPath = "/" + std::string(2046, 'p');

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitUrl,
    testing::Values(
        Row{"HttpsWithoutPortIs443", "https://host/x", "https|host|443|/x"},
        Row{"HttpWithoutPortIs80", "http://host/x", "http|host|80|/x"},
        Row{"APortIsKept", "http://host:8080/api/v1/x", "http|host|8080|/api/v1/x"},
        Row{"HttpsWithAPort", "https://host:80/", "https|host|80|/"},
        Row{"PortZeroIsTheSchemesOwn", "https://host:0/x", "https|host|443|/x"},
        Row{"AnEmptyPortIsTheSchemesOwn", "http://host:/x", "http|host|80|/x"},
        Row{"TheLargestPort", "http://host:65535/", "http|host|65535|/"},
        Row{"APortThatIsTooLarge", "http://host:65536/", "invalid"},
        Row{"APortWithLetters", "http://host:80a/", "invalid"},
        Row{"ANegativePort", "http://host:-1/", "invalid"},
        Row{"APortWithASign", "http://host:+80/", "invalid"},
        Row{"NoPathIsASlash", "http://host", "http|host|80|/"},
        Row{"AQueryWithoutPath", "http://host?q=1", "http|host|80|/?q=1"},
        Row{"AQueryBelongsToThePath", "http://host/a?b=c/d?e", "http|host|80|/a?b=c/d?e"},
        Row{"AFragmentIsDropped", "http://host/a?b#c/d", "http|host|80|/a?b"},
        Row{"AFragmentAfterTheHost", "http://host#c", "http|host|80|/"},
        Row{"ABlankIsEncoded", "http://host/a b?c  d", "http|host|80|/a%20b?c%20%20d"},
        Row{"NothingElseIsEncoded", "http://host/\"<>%\\^`{|}\xc3\xa4",
            "http|host|80|/\"<>%\\^`{|}\xc3\xa4"},
        Row{"DotSegmentsAreFolded", "http://host/a/./b/../c", "http|host|80|/a/c"},
        Row{"DotsAtTheEndLeaveASlash", "http://host/a/b/..", "http|host|80|/a/"},
        Row{"ADotAtTheEndLeavesASlash", "http://host/a/.", "http|host|80|/a/"},
        Row{"DotsDoNotClimbAboveTheRoot", "http://host/../../a/../../b?q=/../c",
            "http|host|80|/b?q=/../c"},
        Row{"OnlyDots", "http://host/..", "http|host|80|/"},
        Row{"EmptySegmentsStay", "http://host//a//", "http|host|80|//a//"},
        Row{"UserInformationIsDropped", "http://user:pass@host:81/x", "http|host|81|/x"},
        Row{"UserInformationWithAnAt", "http://user@name@host/x", "http|host|80|/x"},
        Row{"AnAtInThePathIsPath", "http://host/a@b", "http|host|80|/a@b"},
        Row{"AnIpv6AddressKeepsItsBrackets", "http://[::1]:81/x", "http|[::1]|81|/x"},
        Row{"AnIpv6AddressWithoutPort", "https://[::1]", "https|[::1]|443|/"},
        Row{"AnUnclosedBracket", "http://[::1/x", "invalid"},
        Row{"TextBehindTheBracket", "http://[::1]x/", "invalid"},
        Row{"TheSchemeHasNoCase", "HtTpS://Host/", "https|Host|443|/"},
        Row{"AnotherScheme", "ftp://host/", "invalid"},
        Row{"AFile", "file:///etc/passwd", "invalid"}, Row{"NoScheme", "host/x", "invalid"},
        Row{"NoSchemeButAPort", "localhost:8080", "invalid"},
        Row{"OneSlash", "http:/host/x", "invalid"},
        Row{"ALeadingBlank", " http://host/", "invalid"}, Row{"Empty", "", "invalid"},
        Row{"NoHost", "http:///x", "invalid"}, Row{"NoHostButAPort", "http://:80/x", "invalid"},
        Row{"NoHostButAUser", "http://user@/x", "invalid"},
        Row{"AHostOf255Characters", "http://" + longHost + "/", "http|" + longHost + "|80|/"},
        Row{"AHostOf256Characters", "http://" + longHost + "h/", "invalid"},
        Row{"APathOf2047Characters", "http://host" + longPath, "http|host|80|" + longPath},
        Row{"ABlankCountsAsOneCharacter", "http://host/" + std::string(2045, 'p') + " ",
            "http|host|80|/" + std::string(2045, 'p') + "%20"},
        Row{"APathOf2048Characters", "http://host" + longPath + "p", "invalid"},
        Row{"AQueryCountsAsPath", "http://host/?" + std::string(2046, 'q'), "invalid"},
        Row{"ALineFeed", "http://host/a\nb", "invalid"},
        Row{"ACarriageReturn", "http://host/a\rb", "invalid"},
        Row{"ATab", "http://host/a\tb", "invalid"}, Row{"ADelete", "http://host/a\x7f", "invalid"},
        Row{"AZero", std::string("http://host/a\0b", 15), "invalid"},
        Row{"AControlCharacterInTheFragment", "http://host/a#\n", "invalid"}),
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
