/*
 * Builds the two stored text screens, the help page and the status page, cell by cell in memory.
 * The first call of HelpScreen or StatusScreen starts its build: a blank grey sheet, then the
 * shared banner, then the page's own texts and boxes. After the blank sheet, each write finds its
 * bytes through CellOf, which takes columns and rows from 1. Later writes replace earlier ones,
 * and the drawing relies on it: fills and dots go first, texts and separators on top. The status
 * page takes its boxes from the ScreenField constants, so dots and fields share one set of
 * positions.
 */
#include "screen/screen_images.h"

#include <cstdint>
#include <string_view>

#include "util/version.h"

// ZELK_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be local to this file.
const char* const BannerTitle = "ZELK v" ZELK_VERSION " - Kestrand File Maintenance Utility";
// The leading blank belongs to the layout: this line is put at column 2 and the other two at
// column 3, so all three visibly start in column 3.
const char* const BannerLine3 = " Checks, formats, imports and sorts the file listings of a Kestrand BBS";
const char* const BannerLine4 = "Version " ZELK_VERSION " - run ZELK without options to see the options";

namespace {

// Attribute bytes: foreground in the low nibble, background in the high one.
constexpr uint8_t Blue = 0x01;
constexpr uint8_t Cyan = 0x03;
constexpr uint8_t Grey = 0x07;
constexpr uint8_t DarkGrey = 0x08;
constexpr uint8_t LightBlue = 0x09;
constexpr uint8_t LightCyan = 0x0B;
constexpr uint8_t White = 0x0F;
// Background 1 and foreground 7. Bit 7 has to stay clear, because the terminal view turns it into
// blink; that leaves backgrounds 0 to 7.
constexpr uint8_t GreyOnBlue = 0x17;
constexpr uint8_t LightBlueOnBlue = 0x19;
constexpr uint8_t WhiteOnBlue = 0x1F;

// Both images are 80 cells wide; every cell is character then attribute.
ScreenImage BlankImage(uint16_t rows) {
  ScreenImage image;
  // The length is the only record of the image's height: 21 rows give 80 * 21 * 2 = 3360 bytes,
  // and CellOf divides by 160 to get the 21 back.
  image.Cells.resize(static_cast<size_t>(ScreenColumns) * rows * 2);
  for (size_t i = 0; i < image.Cells.size(); i += 2) {
    image.Cells[i] = ' ';
    image.Cells[i + 1] = Grey;
  }
  return image;
}

// The byte offset of a cell; false for one outside the image (such cells
// are dropped; the tests pin every position).
bool CellOf(const ScreenImage& image, int column, int row, size_t& at) {
  int rows = static_cast<int>(image.Cells.size() / (ScreenColumns * 2));
  // The column needs its own check: column 81 of row 1 would otherwise give offset 160, which is
  // column 1 of row 2. When false is returned, at is left unchanged.
  if (column < 1 || column > ScreenColumns || row < 1 || row > rows) return false;
  at = (static_cast<size_t>(row - 1) * ScreenColumns + static_cast<size_t>(column - 1)) * 2;
  return true;
}

void PutCell(ScreenImage& image, int column, int row, uint8_t ch, uint8_t attr) {
  size_t at = 0;
  if (!CellOf(image, column, row, at)) return;
  image.Cells[at] = ch;
  image.Cells[at + 1] = attr;
}

// One byte of text fills one cell, so the text must be in code page 437. A text that passes column
// 80 is cut there and does not continue on the next row.
void Put(ScreenImage& image, int column, int row, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    PutCell(image, column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
  }
}

void Fill(ScreenImage& image, int column, int row, int count, uint8_t ch, uint8_t attr) {
  for (int i = 0; i < count; ++i) PutCell(image, column + i, row, ch, attr);
}

// Changes the attribute and keeps the character, so it has to run after the Put that writes the
// text.
void Recolour(ScreenImage& image, int column, int row, uint8_t attr) {
  size_t at = 0;
  if (CellOf(image, column, row, at)) image.Cells[at + 1] = attr;
}

// A help line: grey text with each option name, from its "/" to the next
// blank, in white.
void PutOptions(ScreenImage& image, int column, int row, std::string_view text) {
  Put(image, column, row, text, Grey);
  bool inName = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The slash is tested before the cell is recoloured, so it turns white too: in "/P:<path>
    // Specify" the nine cells up to ">" are white. A slash inside a description would start a
    // white stretch as well.
    if (text[i] == '/') inName = true;
    if (text[i] == ' ') inName = false;
    if (inName) Recolour(image, column + static_cast<int>(i), row, White);
  }
}

// The sort-key line: grey, with the field digits and order signs in white.
void PutSortKeys(ScreenImage& image, int column, int row, std::string_view text) {
  // PutOptions would not do here: it would take the "/" in "0=Name/1=Size" for the start of an
  // option and whiten what follows.
  Put(image, column, row, text, Grey);
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::string_view("0123+-").find(text[i]) != std::string_view::npos) {
      Recolour(image, column + static_cast<int>(i), row, White);
    }
  }
}

// A default in parentheses: its punctuation cyan, the value light cyan.
void PutDefault(ScreenImage& image, int column, int row, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    bool punctuation = std::string_view("(),/").find(text[i]) != std::string_view::npos;
    PutCell(image, column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), punctuation ? Cyan : LightCyan);
  }
}

// Rows 1 to 5, the same on both images.
void PutBanner(ScreenImage& image) {
  Fill(image, 1, 1, 79, LowerHalf, LightBlue);
  PutCell(image, 80, 1, LowerHalf, Blue);

  PutCell(image, 1, 2, DarkShade, LightBlueOnBlue);
  PutCell(image, 2, 2, ' ', LightBlueOnBlue);
  // The fill covers columns 3 to 79 so that the blue band reaches the right edge behind a shorter
  // title. It must come before the title, which it would otherwise erase.
  Fill(image, 3, 2, 77, ' ', WhiteOnBlue);
  Put(image, 3, 2, BannerTitle, WhiteOnBlue);
  PutCell(image, 80, 2, FullBlock, DarkGrey);

  PutCell(image, 1, 3, MediumShade, LightBlueOnBlue);
  Fill(image, 2, 3, 78, ' ', LightBlueOnBlue);
  Put(image, 2, 3, BannerLine3, LightBlueOnBlue);
  PutCell(image, 80, 3, FullBlock, DarkGrey);

  PutCell(image, 1, 4, LightShade, LightBlueOnBlue);
  PutCell(image, 2, 4, ' ', LightBlueOnBlue);
  Fill(image, 3, 4, 77, ' ', GreyOnBlue);
  Put(image, 3, 4, BannerLine4, GreyOnBlue);
  PutCell(image, 80, 4, FullBlock, DarkGrey);

  PutCell(image, 1, 5, UpperHalf, Blue);
  Fill(image, 2, 5, 79, UpperHalf, DarkGrey);
}

ScreenImage BuildHelpScreen() {
  ScreenImage image = BlankImage(HelpScreenRows);
  PutBanner(image);

  PutCell(image, 1, 6, SmallSquare, LightBlue);
  Put(image, 3, 6, "Syntax  - ", LightCyan);
  Put(image, 13, 6, "ZELK.EXE [options]", Cyan);
  PutCell(image, 1, 7, SmallSquare, LightBlue);
  Put(image, 3, 7, "Options - ", LightCyan);
  Put(image, 13, 7, "(Defaults listed in parentheses)", Cyan);

  PutOptions(image, 3, 9, "/P:<path> Specify directory where CONFIG.KS is located");
  // The defaults end at column 80: 14 characters from column 67 here, 5 from column 76 in the two
  // rows below. A longer default needs a smaller start column, or its end is dropped.
  PutDefault(image, 67, 9, "(Current/PATH)");
  PutOptions(image, 3, 10, "/#:x-x    Process only specified file area numbers");
  PutDefault(image, 76, 10, "(ALL)");
  PutOptions(image, 3, 11, "/S[:n,x]  Sort file areas (by field n in order x - x,n are optional)");
  PutDefault(image, 76, 11, "(0,+)");
  PutSortKeys(image, 15, 12, "n: 0=Name/1=Size/2=Date/3=#DLs   x: +Ascending/-Descending");

  // The options stand in columns 3, 29 and 55, kept in line by the blanks inside each text. In row
  // 15 the literal is split after \xFF because a hex escape also takes the hex digits that follow
  // it, and the "f" of "files" is one.
  PutOptions(image, 3, 14, "/D Re-import FILE_ID.DIZ  /DU Cap. 1st line         /CO Check offline");
  // 0xFF is a blank that shows like one but is no word break.
  PutOptions(image, 3, 15,
             "/E Pack *.FBE\xFF"
             "files       /CS Check sizes           /CP Check points");
  PutOptions(image, 3, 16, "/F Format descriptions    /CD Check dates           /CR Strip colours");
  PutOptions(image, 3, 17, "/R Include CD-ROM areas");

  PutOptions(image, 3, 19, "/I Import FILES.BBS       /U:<name> Uploader_Name   /IK Don't delete FILES.BB?");
  // 0xC0 is the corner of a box line, pointing back at /I.
  PutOptions(image, 7, 20, "\xC0 with options:");
  PutOptions(image, 29, 20, "/ID Import FILE_ID.DIZ    /IM Import missing files");
  return image;
}

// "[", count dots, "]", starting at the bracket's column.
void PutDots(ScreenImage& image, int column, int row, int count) {
  PutCell(image, column, row, '[', DarkGrey);
  Fill(image, column + 1, row, count, MiddleDot, DarkGrey);
  PutCell(image, column + count + 1, row, ']', DarkGrey);
}

// A field's dots between brackets, one column before and after it.
void PutField(ScreenImage& image, const ScreenField& field) {
  // Column is the first dot, not the bracket: a field at column 37 with width 8 gets "[" at 36,
  // dots at 37 to 44 and "]" at 45.
  PutDots(image, field.Column - 1, field.Row, field.Width);
}

// One row of three (or two) option boxes with their bullets and labels.
void PutOptionRow(ScreenImage& image, int row, std::string_view first, std::string_view second,
                  std::string_view third) {
  constexpr int BulletColumns[] = {2, 29, 54};
  std::string_view labels[] = {first, second, third};
  for (int i = 0; i < 3; ++i) {
    // An empty label leaves its whole place blank, with no bullet and no box; the last option row
    // has only two entries this way.
    if (labels[i].empty()) continue;
    PutCell(image, BulletColumns[i], row, Bullet, White);
    Put(image, BulletColumns[i] + 2, row, labels[i], Grey);
    // The box is drawn after the label and would cover the end of one that is too long. The first
    // column has room for 18 characters (4 to 21), the second for 17 and the third for 21.
    PutDots(image, OptionBoxColumns[i] - 1, row, 1);
  }
}

// A progress row: the bar, the "/" and the percentage box.
void PutProgressRow(ScreenImage& image, const ScreenField& bar, const ScreenField& percent, std::string_view label) {
  int row = bar.Row;
  Put(image, 2, row, label, Grey);
  PutField(image, bar);
  PutCell(image, 63, row, '/', Grey);
  // PutDots does not fit here because the "%" stands between the last dot and the bracket: with
  // the field at column 66 and width 3, "[" is at 65, "%" at 69 and "]" at 70.
  PutCell(image, percent.Column - 1, row, '[', DarkGrey);
  Fill(image, percent.Column, row, percent.Width, MiddleDot, DarkGrey);
  PutCell(image, percent.Column + percent.Width, row, '%', Grey);
  PutCell(image, percent.Column + percent.Width + 1, row, ']', DarkGrey);
}

// The box of the area and file counters: number dots, "/", count dots.
void PutCounterBox(ScreenImage& image, const ScreenField& number, const ScreenField& count) {
  // One run of dots spans both numbers and the cell between them: with fields at 11 and 17, each 5
  // wide, that is 17 + 5 - 11 = 11 dots, and the "/" then replaces the one at column 16. Both
  // fields must share a row, as only the first one's is used.
  PutDots(image, number.Column - 1, number.Row, count.Column + count.Width - number.Column);
  PutCell(image, number.Column + number.Width, number.Row, '/', Grey);
}

ScreenImage BuildStatusScreen() {
  ScreenImage image = BlankImage(25);
  PutBanner(image);

  Put(image, 2, 6, "ZELK configuration:", Cyan);
  Put(image, 2, AreaRangeField.Row, "Processing areas ", Grey);
  // With no dots the brackets stand side by side in columns 19 and 20. Here Column is the bracket
  // itself, unlike the fields drawn by PutField.
  PutDots(image, AreaRangeField.Column, AreaRangeField.Row, 0);

  PutOptionRow(image, FirstOptionRow, "Pack *.FBE files", "Check file sizes", "Format descriptions");
  PutOptionRow(image, FirstOptionRow + 1, "Sort files", "Check file dates", "First line caps");
  PutOptionRow(image, FirstOptionRow + 2, "Skip CD-ROM areas", "Check offline", "Strip color codes");
  PutOptionRow(image, FirstOptionRow + 3, "Import FILES.BBS", "Check points", "");

  Put(image, 2, ActivityField.Row, "Processing:", Cyan);
  Put(image, 2, AreaNameField.Row, "Area", Grey);
  PutField(image, AreaNameField);
  Put(image, 2, AreaNumberField.Row, "Area #", Grey);
  PutCounterBox(image, AreaNumberField, AreaCountField);
  // Labels follow their field's row but have fixed columns, so moving a field sideways means
  // moving its label by hand.
  Put(image, 26, ListingNameField.Row, "File", Grey);
  PutField(image, ListingNameField);
  Put(image, 2, FileNumberField.Row, "File #", Grey);
  PutCounterBox(image, FileNumberField, FileCountField);
  Put(image, 26, FileNameField.Row, "File Name", Grey);
  PutField(image, FileNameField);
  // Splits the 12 cells into 8 for the name, the dot at column 45 and 3 for the extension. It has
  // to follow PutField, whose dots would cover it.
  PutCell(image, FileNameField.Column + 8, FileNameField.Row, '.', Grey);  // before the extension

  PutProgressRow(image, TotalBarField, TotalPercentField, "Total");
  PutProgressRow(image, CurrentBarField, CurrentPercentField, "Current");

  Put(image, 2, 24, "Ctrl-C stops the run at once. Each listing is rewritten in place, record by", Cyan);
  Put(image, 2, 25, "record, so a run stopped early leaves the areas already done up to date.", Cyan);
  return image;
}

}  // namespace

const ScreenImage& HelpScreen() {
  // The static is initialised once, even if threads make the first call together, and the
  // reference stays valid until the program's static objects are destroyed.
  static const ScreenImage image = BuildHelpScreen();
  return image;
}

const ScreenImage& StatusScreen() {
  static const ScreenImage image = BuildStatusScreen();
  return image;
}
