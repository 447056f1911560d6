/*
 * Tests qelGetAddr, which turns a host string into a network-order IPv4 address and its dotted
 * text. The fixture installs countingLookup through qelSetHostLookup and keeps the previous lookup
 * so names still resolve. TearDown passes nullptr afterwards, and the counter shows whether a test
 * needed a name lookup.
 */
#include "framework/net/qelGetAddr.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>

namespace {

std::atomic<int> lookups{0};
qelHostLookup systemLookup = nullptr;

unsigned int countingLookup(const char* name) {
    ++lookups;
    return systemLookup(name);
}

// Counts the host-name lookups of one test, passing them on to the system's.
class GetAddr : public ::testing::Test {
protected:
    void SetUp() override {
        lookups = 0;
        systemLookup = qelSetHostLookup(&countingLookup);
    }
    void TearDown() override { qelSetHostLookup(nullptr); }
};

TEST_F(GetAddr, DottedAddressIsReadWithoutTheLookup) {
    const kavoStr loopback("127.0.0.1");
    const kavoStr outOfRange("1.2.3.300");
    kavoStr text;
    EXPECT_EQ(qelGetAddr(&loopback, &text), htonl(INADDR_LOOPBACK));
    EXPECT_STREQ(text.c(), "127.0.0.1");
    EXPECT_EQ(qelGetAddr(&outOfRange), 0u);
    EXPECT_EQ(lookups.load(), 0);
}

TEST_F(GetAddr, HostNameGoesThroughTheLookup) {
    const kavoStr name("localhost");
    kavoStr text;
    EXPECT_EQ(qelGetAddr(&name, &text), htonl(INADDR_LOOPBACK));
    EXPECT_STREQ(text.c(), "127.0.0.1");
    EXPECT_EQ(lookups.load(), 1);
}

TEST_F(GetAddr, NullHostGivesZero) {
    kavoStr text("untouched");
    EXPECT_EQ(qelGetAddr(nullptr, &text), 0u);
    EXPECT_STREQ(text.c(), "untouched");
}

} // namespace
