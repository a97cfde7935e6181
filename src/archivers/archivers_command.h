// Shows and edits the archiver table of the BBS (ARCHIVE.DAT), which is
// binary and has no other editor on the host.
//   zelk-archivers [-f FILE] list
//   zelk-archivers [-f FILE] set N EXT TEMPLATE   entry N (1-10) in use for EXT
//   zelk-archivers [-f FILE] clear N              entry N empty, texts removed
//   zelk-archivers [-f FILE] on N | off N         entry N in use or not
// FILE is ARCHIVE.DAT (a DOS or host path); by default the one in the data
// directory that CONFIG.KS names, in the BBS directory ZELK itself uses
// (--bbs or /P:, else KESTRAND, KS or BBS, else the program's directory).
//
// Every write keeps the table whole when the tool is killed at it, the
// disk is full or the power fails: an edit is one write of the one entry
// in place (the table lies in one block of the file system), flushed; a
// table made new is written whole under ARCHIVE.NEW, flushed, and only
// then given its name, which no other file can have meanwhile taken.
#pragma once

[[noreturn]] void ZelkArchiversMain(int argc, char** argv);
