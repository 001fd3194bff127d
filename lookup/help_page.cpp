#include "lookup/help_page.h"

#include "app/shell.h"

#include <string>

namespace {

// In an address, "%" starts an escape and "#" a fragment, so a file name holding them is escaped.
// Neither byte can be the second byte of a code page 936 character.
Text EscapedForAddress(const Text& name) {
  std::string out;
  for (const char c : name.view()) {
    if (c == '%') out += "%25";
    else if (c == '#') out += "%23";
    else out += c;
  }
  return Text(out);
}

}  // namespace

// The view loads pages embedded in an executable through res://<file name>/<resource name>.
Text HelpPageAddress() { return JoinTexts("res://", EscapedForAddress(ProgramFileName()), "/HELP.HTML"); }
