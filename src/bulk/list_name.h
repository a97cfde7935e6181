// How a file is named in a FILES.BBS list, and whether the listings' 8.3
// form can hold its host name at all: the import turns the list's word
// into the blank-filled listing name (8 characters, dot, 3), and the host
// finds the file again from that name only when nothing was cut or lost.
#pragma once

#include <string>
#include <string_view>

// The word a list names the host file by: the host name as it is, with a
// dot added when it has none ("README" -> "README.", which the import
// stores as README with an empty extension). Empty when the 8.3 form
// cannot hold the name; why is then in reason.
std::string ListWordFor(std::string_view hostName, std::string& reason);

// A name for messages: control characters and DEL as \xNN, the rest as it is.
std::string QuotedName(std::string_view name);
