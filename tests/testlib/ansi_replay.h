// Replays what the console sent to a terminal: cursor positioning, clearing
// and UTF-8 text, onto a grid of 80 x 25 characters, so that a test can see
// what the terminal ends up showing. SGR and cursor-visibility sequences are
// passed over.
#pragma once

#include <string>
#include <vector>

struct ReplayedTerminal {
  // Each cell holds the UTF-8 form of one character.
  std::vector<std::vector<std::string>> Cells =
      std::vector<std::vector<std::string>>(25, std::vector<std::string>(80, " "));
  int Column = 1, Row = 1;

  std::string RowText(int row) const {
    std::string text;
    for (const std::string& cell : Cells[row - 1]) text += cell;
    return text;
  }
};

inline ReplayedTerminal ReplayAnsi(const std::string& out) {
  ReplayedTerminal t;
  size_t i = 0;
  while (i < out.size()) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      size_t end = i + 2;
      while (end < out.size() && !(out[end] >= '@' && out[end] <= '~')) ++end;
      std::string params = out.substr(i + 2, end - i - 2);
      char command = end < out.size() ? out[end] : '\0';
      if (command == 'H') {
        int row = 1, column = 1;
        size_t semi = params.find(';');
        if (!params.empty()) row = std::stoi(params.substr(0, semi));
        if (semi != std::string::npos) column = std::stoi(params.substr(semi + 1));
        t.Row = row;
        t.Column = column;
      } else if (command == 'J' && params == "2") {
        for (auto& row : t.Cells)
          for (auto& cell : row) cell = " ";
      }
      i = end + 1;
      continue;
    }
    size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(out[i]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    if (t.Row >= 1 && t.Row <= 25 && t.Column >= 1 && t.Column <= 80) {
      t.Cells[t.Row - 1][t.Column - 1] = out.substr(i, length);
    }
    if (t.Column < 80) ++t.Column;  // a terminal holds the cursor at the margin
    i += length;
  }
  return t;
}
