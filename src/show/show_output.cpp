#include "show/show_output.h"

#include "host/process/terminal.h"
#include "screen/console.h"
#include "screen/terminal_view.h"
#include "util/text.h"

namespace {

constexpr size_t FlushBytes = 64 * 1024;  // written in pieces of about this size
constexpr uint8_t PlainAttribute = 0x07;  // light grey on black, where every text starts
constexpr const char* ResetColour = "\x1b[0m";

// Standard output not yet written: one for the process, as standard
// output is, so kept here behind the functions that write to it.
std::string Pending;

void AppendUtf8(std::string& out, const CountedString& text) { out += Cp437TextToUtf8(text.View()); }

// "|NN" codes as the console interprets them, each change as an SGR sequence;
// the colours end with the text.
void AppendColoured(std::string& out, const CountedString& text) {
  uint8_t attribute = PlainAttribute;
  bool changed = false;
  for (int pos = 1; pos <= text.Size(); ++pos) {
    uint8_t ch = text.At(pos);
    // A code is three characters long: the bar, two skipped here and one step by the loop, so a
    // code at 5 continues at 8. A bar that starts no valid code is printed as it is.
    if (ch == '|' && ApplyColourCode(ColourCodeAt(text, pos), attribute)) {
      out += AnsiAttribute(attribute);
      changed = true;
      pos += 2;
      continue;
    }
    out += Cp437ToUtf8(ch);
  }
  // Text without a colour change gets no escape sequence at all.
  if (changed) out += ResetColour;
}

// Characters shown by AppendColoured.
int ColouredLength(const CountedString& text) {
  uint8_t attribute = PlainAttribute;
  int shown = 0;
  for (int pos = 1; pos <= text.Size(); ++pos) {
    if (text.At(pos) == '|' && ApplyColourCode(ColourCodeAt(text, pos), attribute)) {
      pos += 2;
    } else {
      ++shown;
    }
  }
  return shown;
}

void FlushWhenFull() {
  if (Pending.size() >= FlushBytes) FlushOut();
}

}  // namespace

void Out(std::string_view text) {
  Pending += text;
  FlushWhenFull();
}

void OutDosText(const CountedString& text, ColourCodes codes) {
  switch (codes) {
    case ColourCodes::Colour:
      AppendColoured(Pending, text);
      break;
    case ColourCodes::Strip:
      AppendUtf8(Pending, StripColourCodes(text));
      break;
    case ColourCodes::Keep:
      AppendUtf8(Pending, text);
      break;
  }
  FlushWhenFull();
}

int ShownWidth(const CountedString& text, ColourCodes codes) {
  return codes == ColourCodes::Keep     ? text.Size()
         : codes == ColourCodes::Colour ? ColouredLength(text)
                                        : VisibleLength(text);
}

void OutDosTextPadded(const CountedString& text, int width, ColourCodes codes) {
  OutDosText(text, codes);
  int shown = ShownWidth(text, codes);
  if (shown < width) Pending.append(static_cast<size_t>(width - shown), ' ');
}

void FlushOut() {
  WriteStdout(Pending);
  Pending.clear();
}

std::string DosToUtf8(const CountedString& text) {
  std::string out;
  AppendUtf8(out, text);
  return out;
}

int VisibleLength(const CountedString& text) { return StripColourCodes(text).Size(); }
