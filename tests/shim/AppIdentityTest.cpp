#include "GTestSupport.h"
#include "SpaceCopy.h"

using namespace ovl;
using namespace ovl::test;

namespace {

constexpr const char* kProbe = OVL_GLIB_PROBE;
constexpr const char* kID = "com.example.Probe";

class AppIdentityTest : public IsolatedTest {};

// Engine copies are kept apart by their own data folder, not by their identity.
TEST_F(AppIdentityTest, OnlyNativeCopiesChangeTheirIdentity)
{
    SpaceCopy electron("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    electron.space.engine = AppEngine::Electron;
    EXPECT_EQ(electron.run(kProbe, {"app", kID, "0"}).output, "registered com.example.Probe remote=0\n");
}

} // namespace
