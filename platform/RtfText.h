#pragma once

#include <cstddef>
#include <memory>
#include <string>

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

    // The shown text of `bytes` (RTF, or plain text as read() takes it), replacing `out`'s
    // content. Code page tables and decoders are kept for the next call.
    void read(const char* bytes, std::size_t size, std::string& out);

private:
    class Scanner;
    std::unique_ptr<Scanner> m_scanner;
};

// Registers shown_text(X) on the connection: X's shown text (X a summary, as a BLOB or a
// text), NULL for NULL. "shown_text(AllKeys) LIKE :word" finds what the viewer shows.
void registerShownText(sqlite3* db);

} // namespace platform::rtf
