// What zelk-files prints: its output collected in pieces and written to
// standard output as they fill (memory stays the same however long the
// output grows), and its messages on standard error, one line each.
#pragma once

#include <string>
#include <string_view>

// Bytes of the output, as they are.
void Emit(std::string_view bytes);
// Writes what is collected.
void EmitFlush();
// One line on standard error: "zelk-files: " and the message.
void Warn(const std::string& message);
