#pragma once
// The web service as the account tests find it: a sign-out is answered, everything else
// is scripted by the test.

#include "support/service_fixture.h"

namespace tovra::test {

class AccountService : public ServiceFixture {
 public:
  AccountService() : ServiceFixture({{"POST", kLogoutPath, answers::success()}}) {}
};

}  // namespace tovra::test
