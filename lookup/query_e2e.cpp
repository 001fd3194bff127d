// The keyword query and the help page, through the real quorvane.exe against loopback servers.
#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/control_ids.h"
#include "e2e/driver.h"
#include "win32/com_unknown.h"
#include "win32/scoped.h"
#include "testsupport/loopback_server.h"

using namespace e2e;

namespace {


std::string Page(int blocks, const std::string& fourth = "<p>第四块</p>") {
  std::string page = "<html><body>";
  for (int i = 1; i <= blocks; ++i)
    page += "<div id=\"main\">" + (i == 4 ? fourth : "<p>块" + std::to_string(i) + "</p>") + "</div>\n";
  return page + "</body></html>";
}

struct QueryFixture {
  loopback::Server server;
  Program program;
  explicit QueryFixture(loopback::Reply reply)
      : server(std::move(reply)),
        program(LaunchOptions{L"", {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(server.Url("/word/"))}}) {}

  HWND view() const { return program.control(kWebView1); }
  void Query(const std::wstring& keyword) {
    Bring(program.mainWindow());
    ClickWindow(program.control(kEditBox1));
    if (!keyword.empty()) TypeText(keyword);
    ClickWindow(program.control(kQueryButton1));
  }
  bool WaitForViewText(const std::wstring& text, DWORD timeoutMs = 5000) {
    return WaitUntil([&] { return WindowText(view()) == text; }, timeoutMs);
  }
  void ShowHelp() {
    Bring(program.mainWindow());
    ClickWindow(program.control(kHelpButton2));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(view()).find(L"使用帮助") != std::wstring::npos; }));
  }
  bool WaitForFocus(int id) {
    return WaitUntil([&] { return FocusedWindow(program.mainWindow()) == program.control(id); }, 3000);
  }
};

// Events run between reads of 512 bytes, and only then. This page trickles in a 512-byte piece at a
// time until `go` is set (each piece waits at most 50 ms for it), then `rest` follows at once: the
// window handles what the test does during the query and answers its questions whatever the
// machine's speed.
std::vector<loopback::Piece> TricklingPage(HANDLE go, const std::string& rest) {
  const std::string padding = "<!--" + std::string(505, '.') + "-->";
  std::vector<loopback::Piece> pieces(200, loopback::Piece(padding, 0, [go] { WaitForSingleObject(go, 50); }));
  pieces.push_back(rest);
  return pieces;
}

// How many times `line` appears in the trace.
size_t CountLines(const std::string& trace, const std::string& line) {
  size_t count = 0;
  for (size_t at = trace.find(line + "\r\n"); at != std::string::npos; at = trace.find(line + "\r\n", at + 1)) {
    if (at == 0 || trace[at - 1] == '\n') ++count;
  }
  return count;
}


// What another program offers when a link or text is dragged from it: one format in global memory.
class DraggedData final : public ComUnknown<IDataObject> {
 public:
  DraggedData(CLIPFORMAT format, std::string bytes) : format_(format), bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* request, STGMEDIUM* medium) override {
    if (QueryGetData(request) != S_OK) return DV_E_FORMATETC;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    if (!memory) return E_OUTOFMEMORY;
    std::memcpy(GlobalLock(memory), bytes_.data(), bytes_.size());
    GlobalUnlock(memory);
    *medium = {};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* request) override {
    return request && request->cfFormat == format_ && (request->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format = {format_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  CLIPFORMAT format_;
  std::string bytes_;
};

// Lets go as soon as a drop target under the pointer has taken the data (the feedback names an
// effect); gives the drag up after a while without one.
class DropWhenTaken final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IDropSource) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IDropSource*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the test's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    if (taken_) return DRAGDROP_S_DROP;
    return static_cast<LONG>(GetTickCount() - deadline_) > 0 ? DRAGDROP_S_CANCEL : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
    taken_ = taken_ || effect != DROPEFFECT_NONE;
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }

 private:
  bool taken_ = false;
  DWORD deadline_ = GetTickCount() + 10000;
};

std::string Utf16Bytes(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}
}  // namespace

TEST(QueryTest, KeywordRequestOnTheWireAndTheFourthBlockShown) {
  struct Case {
    std::wstring keyword;
    std::string pathKeyword;  // as the bytes arrive
  } cases[] = {{L"abc", "abc"}, {L"手机", "\xCA\xD6\xBB\xFA"}, {L" ", "%20"}};
  for (const Case& c : cases) {
    QueryFixture f(loopback::Reply::WithBody(Page(5, "<table><tr><th>词</th><td>42</td></tr></table>")));
    f.Query(c.keyword);
    ASSERT_TRUE(f.server.WaitForRequests(1, 5000));
    const loopback::Request request = f.server.Requests()[0];
    EXPECT_EQ(request.requestLine, "POST /word/" + c.pathKeyword + ".html HTTP/1.1");
    EXPECT_EQ(*request.Header("User-Agent"), "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(*request.Header("Accept-Language"), "Accept-Language: zh-cn");
    EXPECT_EQ(request.Header("Content-Type"), nullptr);
    EXPECT_TRUE(f.WaitForViewText(L"词\t42")) << WindowText(f.view());
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(f.program.control(kQueryButton1)) != FALSE; }));
  }
}

// The run without VBScript (QV_WINEDLLOVERRIDES=vbscript=d for every process) has none: the program
// cuts the block with its own engine and never loads vbscript.dll. The other run cuts it with VBScript.
TEST(QueryTest, TheBlockIsCutByTheEngineTheSystemOffers) {
  const wchar_t* overrides = _wgetenv(L"QV_WINEDLLOVERRIDES");
  const bool withoutVBScript = overrides && std::wstring(overrides).find(L"vbscript=d") != std::wstring::npos;
  QueryFixture f(loopback::Reply::WithBody(Page(5, "<p>block</p>")));
  f.Query(L"k");
  ASSERT_TRUE(f.WaitForViewText(L"block"));
  const std::vector<std::wstring> modules = LoadedModules(f.program.process());
  ASSERT_FALSE(modules.empty());
  const bool vbscriptLoaded = std::any_of(modules.begin(), modules.end(), [](const std::wstring& path) {
    return path.size() >= 13 && CompareStringOrdinal(path.c_str() + path.size() - 13, 13, L"\\vbscript.dll", 13, TRUE) == CSTR_EQUAL;
  });
  EXPECT_EQ(vbscriptLoaded, !withoutVBScript) << (withoutVBScript ? "VBScript was there" : "VBScript was not used");
}

TEST(QueryTest, PagesWithoutAFourthBlockGiveAnEmptyPage) {
  struct Case {
    std::string page;
    std::wstring shown;
  } cases[] = {
      {Page(3), L""},
      {Page(4, "<div>nested</div>tail"), L"nested"},  // the match ends at the nested div's end
      {"<DIV ID=\"MAIN\">1</div><div id=\"main\">2</div><div id=\"main\">3</div><Div Id=\"Main\">\n四\n</div>", L"四"},
  };
  for (const Case& c : cases) {
    QueryFixture f(loopback::Reply::WithBody(c.page));
    f.ShowHelp();  // replaced by the query's result, even an empty one
    f.Query(L"x");
    ASSERT_TRUE(f.server.WaitForRequests(1, 5000));
    EXPECT_TRUE(f.WaitForViewText(c.shown)) << WindowText(f.view());
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(f.program.control(kQueryButton1)) != FALSE; }));
  }
}

TEST(QueryTest, FailedRequestsLeaveAnEmptyPageAndTheButtonEnabled) {
  QueryFixture f(loopback::Reply::WithBody(Page(5, "<p>first</p>")));
  f.Query(L"a");
  ASSERT_TRUE(f.WaitForViewText(L"first"));
  // An error page, then a hang-up: empty page each time, and a new query works at once.
  f.server.SetReply(loopback::Reply::WithBody("<html>500</html>", 500, "Internal Server Error"));
  ClickWindow(f.program.control(kQueryButton1));
  EXPECT_TRUE(f.WaitForViewText(L""));
  f.server.SetReply(loopback::Reply::HangUp());
  ClickWindow(f.program.control(kQueryButton1));
  ASSERT_TRUE(f.server.WaitForRequests(3, 5000));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(f.program.control(kQueryButton1)) != FALSE; }));
  EXPECT_TRUE(f.WaitForViewText(L""));
  f.server.SetReply(loopback::Reply::WithBody(Page(5, "<p>again</p>")));
  ClickWindow(f.program.control(kQueryButton1));
  EXPECT_TRUE(f.WaitForViewText(L"again"));
}

TEST(QueryTest, RefusedConnectionGivesAnEmptyPage) {
  const std::string base = "http://127.0.0.1:" + std::to_string(loopback::Server::PortWithNoListener()) + "/word/";
  Program program(LaunchOptions{L"", {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(base)}});
  const HWND view = program.control(kWebView1);
  Bring(program.mainWindow());
  // The help page first, so that an empty view shows that the query wrote its (empty) result.
  ClickWindow(program.control(kHelpButton2));
  ASSERT_TRUE(WaitUntil([&] { return !WindowText(view).empty(); }));
  ClickWindow(program.control(kEditBox1));
  TypeText(L"x");
  ClickWindow(program.control(kQueryButton1));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(view).empty(); }, 20000)) << WindowText(view);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.control(kQueryButton1)) != FALSE; }));
  EXPECT_TRUE(program.running());
}

TEST(QueryTest, EmptyKeywordShowsTheMessageBoxAndSendsNothing) {
  QueryFixture f(loopback::Reply::WithBody(Page(5)));
  f.Query(L"");
  const HWND box = f.program.waitForOtherWindow();
  ASSERT_TRUE(box);
  EXPECT_EQ(WindowText(box), L"Varnholt  提示");
  EXPECT_EQ(MessageBoxText(box), L"请先输入任意关键词后再点击查询按钮！");
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  EXPECT_TRUE(IsWindowEnabled(f.program.control(kQueryButton1)));
  // Task-modal: the main window takes no input meanwhile.
  EXPECT_FALSE(IsWindowEnabled(f.program.mainWindow()));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(f.program.mainWindow()) != FALSE; }));
  EXPECT_EQ(f.server.RequestCount(), 0u);
}

TEST(QueryTest, ButtonDisabledWhileASlowResponseArrivesAndHelpStillWorks) {
  // The page trickles in until the test has seen the help page.
  ScopedKernelHandle helpSeen(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const HANDLE helpSeenEvent = helpSeen.get();
  QueryFixture f(loopback::Reply::ChunkedPieces(TricklingPage(helpSeenEvent, Page(5, "<p>slow block</p>"))));
  f.Query(L"s");
  ASSERT_TRUE(f.server.WaitForRequests(1, 5000));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(f.program.control(kQueryButton1)); }, 1000));
  // Help clicked during the query: the page loads, then the block is written over it.
  ClickWindow(f.program.control(kHelpButton2));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(f.view()).find(L"使用帮助") != std::wstring::npos; }, 5000));
  EXPECT_FALSE(IsWindowEnabled(f.program.control(kQueryButton1)));
  SetEvent(helpSeenEvent);
  EXPECT_TRUE(f.WaitForViewText(L"slow block", 8000));
  EXPECT_TRUE(IsWindowEnabled(f.program.control(kQueryButton1)));
}

// A 查询 click message that arrives while a query reads its page (another program can post one; the
// disabled button stops only the mouse) is ignored: no second query starts inside the first.
TEST(QueryTest, AClickPostedWhileAQueryRunsIsIgnored) {
  ScopedKernelHandle seen(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const HANDLE seenEvent = seen.get();
  QueryFixture f(loopback::Reply::ChunkedPieces(TricklingPage(seenEvent, Page(5, "<p>one query</p>"))));
  f.Query(L"k");
  ASSERT_TRUE(f.server.WaitForRequests(1, 5000));
  const HWND edit = f.program.control(kEditBox1);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(f.program.control(kQueryButton1)); }, 1000));
  PostMessageW(f.program.mainWindow(), WM_COMMAND, MAKEWPARAM(kQueryButton1, BN_CLICKED),
               reinterpret_cast<LPARAM>(f.program.control(kQueryButton1)));
  // Posted after the click, so handled after it: once the selection shows, the click was handled too.
  PostMessageW(edit, EM_SETSEL, 0, -1);
  ASSERT_TRUE(WaitUntil([&] {
    DWORD_PTR selection = 0;
    return SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_NORMAL, 1000, &selection) && selection == MAKELONG(0, 1);
  }, 8000)) << "the posted messages were not handled during the query";
  SetEvent(seenEvent);
  EXPECT_TRUE(f.WaitForViewText(L"one query", 8000));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(f.program.control(kQueryButton1)) != FALSE; }));
  EXPECT_EQ(f.server.RequestCount(), 1u);
}

// The help page's address holds the executable's file name, escaped: "#" and "%" are not read as a
// fragment and an escape.
TEST(QueryTest, HelpPageShowsWhateverTheExecutableIsCalled) {
  for (const wchar_t* name : {L"q#1%41.exe", L"帮助 %.exe"}) {
    Program program(LaunchOptions{L"", {}, true, name});
    Bring(program.mainWindow());
    ClickWindow(program.control(kHelpButton2));
    EXPECT_TRUE(WaitUntil([&] { return WindowText(program.control(kWebView1)).find(L"Quorvane 使用帮助") == 0; }))
        << name << ": " << WindowText(program.control(kWebView1));
  }
}

TEST(QueryTest, HelpPageShowsAndAQueryReplacesIt) {
  QueryFixture f(loopback::Reply::WithBody(Page(5, "<p>block</p>")));
  Bring(f.program.mainWindow());
  ClickWindow(f.program.control(kHelpButton2));
  ASSERT_TRUE(WaitUntil([&] { return WindowText(f.view()).find(L"Quorvane 使用帮助") == 0; }));
  EXPECT_NE(WindowText(f.view()).find(L"Esc"), std::wstring::npos);
  f.Query(L"k");
  EXPECT_TRUE(f.WaitForViewText(L"block"));
}

// A service that sends its headers and then one byte every 200 ms never runs into a time-out. Closing
// the window while it trickles ends the read at its next turn and the process at once: after the close
// the service sends one byte more and then nothing, so a program that wanted more would not end.
TEST(QueryTest, ClosingTheWindowDuringATricklingTransferEndsTheProgramAtOnce) {
  TempFolder folder;
  const std::wstring trace = folder.file(L"trace.txt");
  std::atomic<bool> closing{false};
  std::atomic<int> sentAfterClose{0};
  ScopedKernelHandle testEnded(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const HANDLE testEndedEvent = testEnded.get();
  std::vector<loopback::Piece> pieces;
  for (int i = 0; i < 3000; ++i) {  // ten minutes of page
    pieces.emplace_back("x", 200, [&closing, &sentAfterClose, testEndedEvent] {
      if (closing && ++sentAfterClose > 1) WaitForSingleObject(testEndedEvent, 60000);
    });
  }
  loopback::Reply reply;
  reply.pieces = std::move(pieces);
  loopback::Server server(std::move(reply));
  struct EndTest {
    HANDLE event;
    ~EndTest() { SetEvent(event); }  // before the server waits for its threads
  } endTest{testEndedEvent};
  Program program(LaunchOptions{folder.path(), {L"QUORVANE_TEST_SERVICE_BASE=" + Utf16FromCp936(server.Url("/word/")),
                                                L"QUORVANE_TRACE=" + trace}});
  Bring(program.mainWindow());
  ClickWindow(program.control(kEditBox1));
  TypeText(L"c");
  ClickWindow(program.control(kQueryButton1));
  ASSERT_TRUE(server.WaitForRequests(1, 5000));
  // Well into the transfer: the button stays disabled until it ends.
  ASSERT_FALSE(WaitUntil([&] { return IsWindowEnabled(program.control(kQueryButton1)) != FALSE; }, 2000));

  LARGE_INTEGER frequency, closed, ended;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&closed);
  PostMessageW(program.mainWindow(), WM_CLOSE, 0, 0);
  closing = true;
  ASSERT_TRUE(program.waitForExit(10000)) << "still running with the window closed";
  QueryPerformanceCounter(&ended);
  const double ms = 1000.0 * static_cast<double>(ended.QuadPart - closed.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf("from WM_CLOSE to the process's end: %.0f ms\n", ms);
  RecordProperty("close_to_exit_ms", static_cast<int>(ms));
  EXPECT_EQ(program.exitCode(), 0u);
  const std::string events = ReadFileBytes(trace);
  EXPECT_EQ(CountLines(events, "ReleaseGlobals"), 1u) << events;
  EXPECT_EQ(CountLines(events, "OleUninitialize"), 1u) << events;
}

// A click on 查询, or Space on it, leaves the keyboard working: the focus is in the edit box when the
// query ends, Tab reaches the enabled button again and Esc ends the program.
TEST(QueryTest, KeyboardWorksAfterAQueryStartedFromTheButton) {
  for (const bool withSpace : {false, true}) {
    SCOPED_TRACE(withSpace ? "Space on the button" : "mouse click");
    QueryFixture f(loopback::Reply::WithBody(Page(5, "<p>done</p>")));
    Bring(f.program.mainWindow());
    ClickWindow(f.program.control(kEditBox1));
    TypeText(L"k");
    if (withSpace) {
      PressKey(VK_TAB);
      ASSERT_TRUE(f.WaitForFocus(kQueryButton1));
      PressKey(VK_SPACE);
    } else {
      ClickWindow(f.program.control(kQueryButton1));
    }
    ASSERT_TRUE(f.WaitForViewText(L"done"));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(f.program.control(kQueryButton1)) != FALSE; }));
    EXPECT_TRUE(f.WaitForFocus(kEditBox1));
    PressKey(VK_TAB);
    EXPECT_TRUE(f.WaitForFocus(kQueryButton1));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(f.program.waitForExit(10000));
    EXPECT_EQ(f.program.exitCode(), 0u);
  }
}

TEST(ViewTest, SelectAllAndCopyPutTheTextOnTheClipboard) {
  QueryFixture f(loopback::Reply::WithBody(Page(5, "<table><tr><td>复制</td><td>me</td></tr></table>")));
  f.Query(L"c");
  ASSERT_TRUE(f.WaitForViewText(L"复制\tme"));
  ClickWindow(f.view());
  PressKey('A', false, false, /*ctrl=*/true);
  PressKey('C', false, false, true);
  std::wstring copied;
  WaitUntil([&] { return (copied = ClipboardText()) == L"复制\tme"; });
  EXPECT_EQ(copied, L"复制\tme");
}

// A link or a piece of text dragged from another program onto the view is navigated to.
TEST(ViewTest, LinkOrTextDroppedOntoTheViewIsNavigatedTo) {
  TempFolder pages;
  const std::wstring page = pages.file(L"dropped.html");
  {
    const std::string html = "<p>dropped page</p>";
    ScopedFile file(CreateFileW(page.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), html.data(), static_cast<DWORD>(html.size()), &written, nullptr));
  }
  const std::string pageAnsi = Cp936FromUtf16(page);
  const auto url = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"UniformResourceLocatorW"));
  const auto urlAnsi = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"UniformResourceLocator"));
  struct Case {
    const char* what;
    CLIPFORMAT format;
    std::string bytes;
  } cases[] = {
      {"link", url, Utf16Bytes(page)},
      {"link, code page 936", urlAnsi, pageAnsi + '\0'},
      {"text, first line", CF_UNICODETEXT, Utf16Bytes(L"  " + page + L"  \r\nsecond line")},
      {"text without a terminator", CF_TEXT, pageAnsi},
  };
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueryFixture f(loopback::Reply::WithBody(""));
    f.ShowHelp();
    const RECT view = WindowRectOf(f.view());
    MoveMouse((view.left + view.right) / 2, (view.top + view.bottom) / 2);
    ASSERT_TRUE(WaitUntil([&] {
      POINT at;
      return GetCursorPos(&at) && PtInRect(&view, at);
    }));
    const ComPtr<IDataObject> data = ComPtr<IDataObject>::Attach(new DraggedData(c.format, c.bytes));
    DropWhenTaken source;
    DWORD effect = DROPEFFECT_NONE;
    // The drag follows the pointer's moves: the pointer keeps moving a pixel to and fro over the view.
    std::atomic<bool> dragging{true};
    std::thread mover([&] {
      for (int i = 0; dragging; ++i) {
        MoveMouse((view.left + view.right) / 2 + (i & 1), (view.top + view.bottom) / 2);
        Sleep(30);
      }
    });
    const HRESULT result = DoDragDrop(data.get(), &source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
    dragging = false;
    mover.join();
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_NE(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_TRUE(f.WaitForViewText(L"dropped page")) << WindowText(f.view());
  }
  OleUninitialize();
}
