/*
 * Checks that InitGlobals leaves the page text, matcher and result document empty, and that
 * ReleaseGlobals frees them while keeping COM open until the document is gone. SetUp points the
 * trace at a temporary file through QUORVANE_TRACE and opens OLE as the shell would. Each test
 * then closes OLE itself and compares the trace lines written during release.
 */
#include "app/globals.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <fstream>
#include <sstream>
#include <string>

#include "trace/test_trace.h"
#include "win32/com_unknown.h"

namespace {

// True while the thread's COM library is initialised: CoInitialize then only adds a reference.
bool ComLibraryOpen() {
  const HRESULT hr = CoInitialize(nullptr);
  // A successful call added a reference, which is undone at once; only S_FALSE, returned when COM
  // was already initialised on this thread, counts as open.
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr == S_FALSE;
}

// A document object that records its final release in the trace, with the state of COM at that time.
class TracedDocument final : public ComUnknown<IDispatch> {
 public:
  // Records whether COM is still open when the last reference goes, which the second test uses to
  // check the release order.
  ~TracedDocument() override {
    TestTrace(ComLibraryOpen() ? "document freed, COM open" : "document freed, COM closed");
  }
  // Every dispatch method refuses: the object exists only for its destructor's trace line.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class GlobalsTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    trace_ = std::string(folder) + "quorvane_globals_trace.txt";
    // A trace left by an earlier run would otherwise come before the lines compared at the end.
    DeleteFileA(trace_.c_str());
    SetEnvironmentVariableA("QUORVANE_TRACE", trace_.c_str());
    OleInitialize(nullptr);  // the shell's apartment, open around the globals' whole life
  }
  void TearDown() override {
    SetEnvironmentVariableA("QUORVANE_TRACE", nullptr);
    DeleteFileA(trace_.c_str());
  }
  std::string trace_;
};

TEST_F(GlobalsTest, StartOutEmpty) {
  InitGlobals();
  EXPECT_TRUE(PageText.empty());
  ASSERT_TRUE(Matcher);
  EXPECT_TRUE(Matcher->Engine.IsEmpty());
  EXPECT_TRUE(Matcher->Matches.IsEmpty());
  EXPECT_EQ(Matcher->Subject.type(), VT_I4);
  ASSERT_TRUE(ResultDocument);
  EXPECT_TRUE(ResultDocument->IsEmpty());
  ReleaseGlobals();
  OleUninitialize();
  EXPECT_FALSE(ComLibraryOpen()) << "the matcher's reference on COM outlived it";
  EXPECT_EQ(ReadAll(trace_), "ReleaseGlobals\r\nMatcher CoUninitialize\r\nResultDocument released\r\n");
}

TEST_F(GlobalsTest, DocumentIsReleasedAfterTheMatcherWhileComIsOpen) {
  InitGlobals();
  ASSERT_TRUE(Matcher->Create("<b>[\\s\\S]*?</b>", "<b>\xBF\xE9</b>"));
  PageText = Matcher->MatchText(1);
  *ResultDocument = ComObject(ComPtr<IDispatch>::Attach(new TracedDocument));
  ReleaseGlobals();
  EXPECT_TRUE(ComLibraryOpen()) << "the shell's apartment outlives the globals";
  OleUninitialize();
  EXPECT_FALSE(ComLibraryOpen()) << "the matcher's reference on COM outlived it";
  // The document's destructor runs between the matcher's CoUninitialize and the final release
  // line, with COM still open.
  EXPECT_EQ(ReadAll(trace_),
            "ReleaseGlobals\r\nMatcher CoUninitialize\r\ndocument freed, COM open\r\nResultDocument released\r\n");
}

}  // namespace
