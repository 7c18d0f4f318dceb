// Paths the server writes (avatars, attachment links) become addresses on that server only: no
// gluing trick, full URL or browser reading may lead a request, and the session it carries, to
// another scheme, host or port.
#include <gtest/gtest.h>

#include <optional>

#include "core/transport/ServerAddress.h"

namespace oa {
namespace {

struct Case {
    const char* name;
    const char* server;
    const char* path;
    const char* address;  // nullptr: refused
};

class ServerAddressTest : public ::testing::TestWithParam<Case> {};

constexpr char kServer[] = "http://127.0.0.1:8080";

TEST_P(ServerAddressTest, StaysOnTheServerOrIsRefused) {
    const Case& c = GetParam();
    const std::optional<std::string> address = serverAddress(c.server, c.path);
    if (c.address) {
        EXPECT_EQ(address, std::string(c.address));
    } else {
        EXPECT_EQ(address, std::nullopt) << *address;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ServerAddressTest,
    ::testing::Values(
        Case{"AbsolutePath", kServer, "/mobile/inc/avatar.php?UID=3",
             "http://127.0.0.1:8080/mobile/inc/avatar.php?UID=3"},
        Case{"RelativePath", kServer, "ok.png", "http://127.0.0.1:8080/ok.png"},
        Case{"ServerWithAPath", "http://oa.example/oa/", "/mobile/x",
             "http://oa.example/oa/mobile/x"},
        Case{"GluedHostStaysAPath", kServer,
             "@127.0.0.4:18090/steal?x=", "http://127.0.0.1:8080/@127.0.0.4:18090/steal?x="},
        Case{"SchemeLikePath", kServer, "/http://127.0.0.4/x",
             "http://127.0.0.1:8080/http://127.0.0.4/x"},
        Case{"DotSegments", kServer, "/a/../../b", "http://127.0.0.1:8080/b"},
        Case{"EncodedSlashes", kServer, "/%2F%2F127.0.0.4/x",
             "http://127.0.0.1:8080/%2F%2F127.0.0.4/x"},
        Case{"BackslashInPath", kServer, "/a\\b.png", "http://127.0.0.1:8080/a/b.png"},
        Case{"SpacesAndBreaks", kServer, " \t/a b\r\n.png\n", "http://127.0.0.1:8080/a%20b.png"},
        Case{"SameServerFullUrl", kServer, "HTTP://127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
        Case{"DefaultPortWritten", "https://oa.example", "https://OA.example:443/x",
             "https://OA.example:443/x"},
        Case{"NetworkPath", kServer, "//127.0.0.4/x", nullptr},
        Case{"BackslashNetworkPath", kServer, "\\\\127.0.0.4\\x", nullptr},
        Case{"MixedSlashes", kServer, "/\\127.0.0.4/x", nullptr},
        Case{"OtherHost", kServer, "http://127.0.0.4/x", nullptr},
        Case{"OtherPort", kServer, "http://127.0.0.1:8081/x", nullptr},
        Case{"SchemeDowngrade", "https://oa.example", "http://oa.example/x", nullptr},
        Case{"SchemeUpgrade", kServer, "https://127.0.0.1:8080/x", nullptr},
        Case{"ServerAsUserName", kServer, "http://127.0.0.1:8080@127.0.0.4/x", nullptr},
        Case{"UserNameOnTheServer", kServer, "http://evil@127.0.0.1:8080/x", nullptr},
        Case{"EncodedHost", kServer, "http://%31%32%37.0.0.4/x", nullptr},
        Case{"OtherScheme", kServer, "javascript:alert(1)", nullptr},
        Case{"ControlCharacter", kServer,
             "/a\x01"
             "b",
             nullptr},
        Case{"NoServer", "", "/mobile/x", nullptr},
        Case{"ServerWithoutHost", "http:///mobile", "/x", nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace oa
