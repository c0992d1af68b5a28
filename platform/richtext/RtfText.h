#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

// The text a rich-text viewer shows for stored summary bytes, without building a document:
// what rtf::read would put into a QTextDocument, as the searches see it (every line and
// paragraph break one blank, as common::searchableText gives it), in UTF-8. The searches run it
// over every summary of a table, so it reads the bytes once and keeps no formatting.
namespace platform::rtf {

class ShownText {
public:
    ShownText();
    ~ShownText();
    ShownText(const ShownText&) = delete;
    ShownText& operator=(const ShownText&) = delete;

    // The shown text of `bytes` (RTF, or plain text as read() takes it); it stays valid until
    // the next call. Code page tables, decoders and the text's room are kept for that call.
    std::string_view read(const char* bytes, std::size_t size);

private:
    class Scanner;
    std::unique_ptr<Scanner> m_scanner;
};

// Whether the shown text of `bytes` may hold `word`, ASCII letters and digits with letters in
// lower case (letters A to Z are compared without regard to case). False only when it
// certainly does not; then the bytes need not be read as RTF at all.
bool mayShowWord(const char* bytes, std::size_t size, const std::string& word);

// Registers shown_text_like(P, X) on the connection: whether the shown text of X (a summary,
// as a BLOB or a text) matches P as the connection's like() matches; NULL when either is
// NULL. The RTF of a summary that cannot show the word of a "%word%" is not read.
void registerShownTextLike(sqlite3* db);

} // namespace platform::rtf
