// The scans read a class or an interface through one open of its key; where the user may not
// read that key, the keys below it are still judged as they are when each is opened from the root.
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "registry/ClassScans.h"
#include "registry/ComScans.h"
#include "registry/FoundItems.h"
#include "shared/RegUnit.h"
#include "support/TestSupport.h"

using namespace Unit2a;
using scantest::Finding;
using scantest::Findings;

namespace {

const HKEY CR = HKEY_CLASSES_ROOT;

Finding KeyFinding(const std::wstring& keyPath) { return {KeyItem(CR, keyPath), KeyDeletionBlock(CR, keyPath)}; }

// Denies everyone the reading of a key for as long as the object lives.
class UnreadableKey {
public:
    explicit UnreadableKey(const std::wstring& key) : key_(key) {
        EXPECT_TRUE(testsupport::SetKeyAccess(CR, key_, L"D:P(D;;KR;;;WD)(A;;KA;;;WD)"));
    }
    ~UnreadableKey() { testsupport::SetKeyAccess(CR, key_, L"D:P(A;;KA;;;WD)"); }

private:
    std::wstring key_;
};

class HeldKeyScans : public scantest::ScanFixture {};

}  // namespace

TEST_F(HeldKeyScans, KeysBelowAClassOrInterfaceTheUserMayNotReadAreStillJudged) {
    const std::wstring classKey = L"CLSID\\{zt_hidden_" + u + L"}";
    const std::wstring interfaceKey = L"Interface\\{zt_hidden_" + u + L"}";
    PlantString(CR, classKey, L"AppID", L"{zt_noapp_" + u + L"}");
    PlantString(CR, classKey + L"\\InprocServer32", L"", gone + L"server.dll");
    PlantString(CR, interfaceKey + L"\\ProxyStubClsid32", L"", L"{zt_noclass_" + u + L"}");
    ASSERT_TRUE(testsupport::SetKeyAccess(CR, classKey + L"\\InprocServer32", L"D:P(A;;KA;;;WD)"));
    ASSERT_TRUE(testsupport::SetKeyAccess(CR, interfaceKey + L"\\ProxyStubClsid32", L"D:P(A;;KA;;;WD)"));
    UnreadableKey hiddenClass(classKey), hiddenInterface(interfaceKey);
    ASSERT_FALSE(RegUnit::RegKeyExists(CR, classKey));

    // The application identifier of the class cannot be read; its server can.
    ScanClsid(state);
    ScanInterfaces(state);
    EXPECT_EQ(FindingsWith(u), (Findings{KeyFinding(L"\\" + classKey + L"\\InprocServer32"),
                                         KeyFinding(L"\\" + interfaceKey + L"\\ProxyStubClsid32")}));
}
