// The identifiers of the main window's controls (GetDlgItem on the main window): the window makes its
// controls with them, and the tests and benchmarks that drive the program find them by them.
#pragma once

enum ControlId : int {
  kEditBox1 = 1001,      // 编辑框1
  kQueryButton1 = 1002,  // 按钮1 查询
  kHelpButton2 = 1003,   // 按钮2 帮助
  kLabel1 = 1004,        // 标签1
  kWebView1 = 1005,      // 彗星网页框1
};
