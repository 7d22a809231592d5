// Socket error codes: system errors and look-up failures by meaning.
#include "platform/plat_sockerr.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <thread>

namespace {

// Checks the translation of system and look-up errors against tables of pairs, then that the
// stored last error is separate for each thread. EISDIR and EAI_BADFLAGS stand for codes without a
// case of their own, which fall to PLAT_SOCK_OTHER.
TEST(PlatSockErr, SystemErrorsAndLookUpFailuresBecomeTheLayersNumbers) {
  struct Case {
    int error;
    int32_t code;
  };
  const Case errors[] = {
      {0, 0},          {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},  {ECONNRESET, 10054},  {EHOSTUNREACH, 10065},
      {EAGAIN, 10035}, {EINPROGRESS, 10035},  {EADDRINUSE, 10048}, {ENETUNREACH, 10051}, {ENOTCONN, 10057},
      {EMFILE, 10024}, {EINTR, 10004},        {EPIPE, 10053},      {EBADF, 10038},       {EISDIR, PLAT_SOCK_OTHER},
  };
  for (const Case& c : errors) EXPECT_EQ(plat_SocketCodeOfErrno(c.error), c.code) << c.error;
  const Case lookups[] = {
      {0, 0}, {EAI_NONAME, 11001}, {EAI_AGAIN, 11002}, {EAI_FAIL, 11003}, {EAI_BADFLAGS, PLAT_SOCK_OTHER},
  };
  for (const Case& c : lookups) EXPECT_EQ(plat_SocketCodeOfLookup(c.error), c.code) << c.error;
}

TEST(PlatSockErr, TheLastErrorBelongsToItsThread) {
  plat_SocketSetLastError(10061);
  int32_t other = -1;
  // A new thread starts with its own zero, whatever this one has stored; join makes the result
  // ready to read.
  std::thread([&] { other = plat_SocketLastError(); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(plat_SocketLastError(), 10061);
  // Leaves no error behind for later tests on this thread.
  plat_SocketSetLastError(0);
}

}  // namespace
