/*
 * Builds the two text prompts sent to a model that tags images, one for Adobe Stock and
 * Shutterstock and one for Getty, each asking for a JSON object. Both are assembled from fixed
 * ASCII blocks with CR LF line ends, in a fixed order, filled with values from PromptInput. The
 * Text helper accumulates pieces through operator<<, while small helpers format the keyword count,
 * the quoted comma lists and the Getty banned-string list. The two read functions turn the Getty
 * corrections file into CR LF text and the blacklist file into one comma list, the same shapes in
 * which buildGettyPrompt and bannedStrings read dictionaryText and blacklistCommaText.
 */
#include "tagger/PromptBuilder.h"
#include "common/AppPaths.h"
#include "common/TextMarks.h"

#include "platform/core/Error.h"
#include "platform/files/TextFile.h"

#include <QFileInfo>

namespace tagger {

namespace {

// Ends each line read from a file, and is also the break that adobeList turns into ", ".
const QLatin1String kCrLf("\r\n");

// Shared by both prompts.
const char kDeepVisionBlock[] =
    "<agentic_protocol>\r\n"
    "### SPATIAL & IP AUDIT ###\r\n"
    "1. LOGO SCAN: Scan for brand IP, trademarks, or identifiable commercial icons.\r\n"
    "2. LOGO REPORTING RULES:\r\n"
    "    - If a logo is confirmed: Start description with \"LOGO DETECTED: [Brand Name]\".\r\n"
    "    - If NO logo is found: DO NOT mention logos at all. Start the description immediately "
    "with the image content.\r\n"
    "</agentic_protocol>\r\n";

// Appends literal pieces and values; every literal of both templates is plain ASCII.
class Text {
public:
    Text& operator<<(const char* literal) {
        m_text += QLatin1String(literal);
        return *this;
    }
    Text& operator<<(const QString& value) {
        m_text += value;
        return *this;
    }
    // Numbers are written in decimal, so a titleMax of 200 appends "200".
    Text& operator<<(int number) {
        m_text += QString::number(number);
        return *this;
    }
    // Returns a copy, so the builder can keep appending afterwards.
    QString result() const { return m_text; }

private:
    QString m_text;
};

// An item needs quotes when it holds any character at or below code 32 (space and control
// characters), a double quote or a comma. Example: "red car" needs them because of the space;
// "red" does not.
bool needsQuotes(const QString& item) {
    for (const QChar c : item) {
        if (c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(','))
            return true;
    }
    return false;
}

// The Adobe names one to a line, trimmed as a whole, each line break then read as ", ".
QString adobeList(const QStringList& items) {
    QString lines;
    for (const QString& item : items)
        lines += item + kCrLf;
    // Example: names Animals and Buildings give "Animals", CR LF, "Buildings", CR LF; the trim
    // drops the trailing break and the result is "Animals, Buildings". An empty list gives an
    // empty string.
    return common::trimControls(lines).replace(kCrLf, QLatin1String(", "));
}

// A "to" of 0, or equal to "from", means a fixed count. Example: from 40, to 0 gives "EXACTLY 40";
// from 30, to 50 gives "between 30 and 50".
QString standardKeywordCount(int from, int to) {
    if (to == 0 || to == from)
        return QStringLiteral("EXACTLY ") + QString::number(from);
    return QStringLiteral("between %1 and %2").arg(from).arg(to);
}

// The list runs: the fixed technical terms, then the blacklist text as given, then one quoted
// entry per correction source word, then the exclude text; each later part is joined with ", " and
// left out when empty.
QString bannedStrings(const PromptInput& input) {
    QString list =
        QStringLiteral("\"day\", \"daylight\", \"indoors\", \"indoor\", \"indoors shot\", "
                       "\"horizontal\", \"vertical\", \"square\", \"color image\"");
    if (!input.blacklistCommaText.isEmpty())
        list += QLatin1String(", ") + input.blacklistCommaText;
    // Each correction's source word is banned from the keywords, once per line it stands on.
    for (const QString& line : platform::splitLines(input.dictionaryText)) {
        // Splits at the first "->" only; a line without it, or with nothing before it once
        // trimmed, adds nothing. Example: "colour->color" adds "colour" in quotes.
        const qsizetype arrow = line.indexOf(QLatin1String("->"));
        if (arrow < 0)
            continue;
        const QString source = common::trimControls(line.left(arrow));
        if (!source.isEmpty())
            list += QLatin1String(", \"") + source + QLatin1Char('"');
    }
    if (!input.exclude.isEmpty())
        list += QLatin1String(", ") + input.exclude;
    return list;
}

// Throws platform::Error naming the path and the reader's reason; on success lines holds the
// file's lines.
void readWholeLines(const QString& path, QStringList* lines) {
    QString error;
    if (!platform::readTextLines(path, lines, nullptr, &error))
        throw platform::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, error));
}

} // namespace

// Joins items with bare commas, quoting only the items needsQuotes picks and doubling any quote
// inside them. Example: sky, red car and say "hi" give sky,"red car","say ""hi""". A list whose
// only item is empty gives a pair of double quotes; an empty list gives an empty string; several
// empty items give bare commas.
QString commaText(const QStringList& items) {
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList pieces;
    pieces.reserve(items.size());
    for (const QString& item : items) {
        if (needsQuotes(item)) {
            QString quoted = item;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            pieces << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            pieces << item;
        }
    }
    return pieces.join(QLatin1Char(','));
}

// Order: system role, optional logo protocol, output schema, numbered constraints, then the
// concept, mandatory keywords, forbidden terms, category datasets and people rules, then the
// closing audit. The forbidden terms block is always written; the others each appear only when
// their input is set. With categories off, the schema fixes the three category fields to empty
// strings and both datasets are left out.
QString buildStandardPrompt(const PromptInput& input) {
    // The concept is trimmed once here; an empty result leaves out the context_concept block.
    const QString concept = common::trimControls(input.concept);
    Text t;
    t << "<system_instruction>\r\n"
         "ROLE: Professional Adobe and Shutterstock Tagging Specialist & Senior Metadata "
         "Engineer. Return ONLY JSON.\r\n"
         "GOAL: Maximize commercial discoverability with high-converting, clean metadata for "
         "microstock agencies.\r\n"
         "</system_instruction>\r\n\r\n";
    if (input.deepVision)
        t << kDeepVisionBlock;
    t << "<output_schema>"
      << "\r\n"
      << "{"
      << "\r\n";
    t << "  \"title\": \"Max " << input.titleMax << " chars, Sentence style.\","
      << "\r\n";
    t << "  \"description\": \"Max " << input.descriptionMax
      << " chars, Sentence style. Start with the core subject and commercial concept.\","
      << "\r\n";
    t << "  \"keywords\": [],"
      << "\r\n";
    if (input.categories)
        t << "  \"adobe_category\": \"string\",\r\n"
             "  \"shutterstock_category_1\": \"string\",\r\n"
             "  \"shutterstock_category_2\": \"string\"";
    else
        t << "  \"adobe_category\": \"\",\r\n"
             "  \"shutterstock_category_1\": \"\",\r\n"
             "  \"shutterstock_category_2\": \"\"";
    t << "\r\n"
      << "}"
      << "\r\n"
      << "</output_schema>"
      << "\r\n"
      << "\r\n";

    t << "<constraints>"
      << "\r\n";
    // The count wording comes from standardKeywordCount, so "to" of 0 asks for an exact number.
    t << "1. KEYWORD COUNT: Provide " << standardKeywordCount(input.from, input.to)
      << ". Priority: Accuracy over quantity."
      << "\r\n";
    t << "2. MANDATORY COMPLIANCE: All terms in mandatory_keywords MUST be included."
      << "\r\n";
    t << "3. COMMERCIAL CORE HIERARCHY: Prioritize the absolute essence of the scene. Identify and "
         "assign specific social roles and relational identities suggested by subject behavior "
         "and proximity (e.g., \"business partners\" or \"romantic couple\" instead of generic "
         "descriptors)."
      << "\r\n";
    t << "4. ANTI-LITERALISM FILTER: Avoid over-describing basic, irrelevant, and overly obvious "
         "physical micro-movements (e.g., \"looking at screen\", \"holding pen\") unless they are "
         "the central focus of the image. Focus on the value and meaning of the action."
      << "\r\n";
    t << "5. RANKING & SEO PATTERN (STRICT):"
      << "\r\n";
    t << "    - Keywords 1-10 MUST explicitly anchor the core action and setting. These top slots "
         "must feature the primary subjects, the specific objects they are interacting with, and "
         "the exact location, fully reflecting the essence of the Description."
      << "\r\n";
    t << "    - Keywords 11-25: Core commercial keywords, high-level abstract concepts, and "
         "emotional connection metadata."
      << "\r\n";
    t << "    - Keywords 26-40: Visual depth, texture, wardrobe details, and specific setting "
         "attributes."
      << "\r\n";
    t << "    - Keywords 41-50: Secondary background elements and filler attributes."
      << "\r\n";
    t << "    - ABSOLUTE END: All population and count tags from <people_detection> (e.g., \"one "
         "person\", \"two people\"). Strictly FORBIDDEN to place them in the top 25."
      << "\r\n";
    t << "6. COMPLIANCE & ACCURACY: Strictly exclude all entries listed under <forbidden_terms> "
         "from the keywords array. Ensure strict sentence style capitalization for Title and "
         "Description."
      << "\r\n";
    t << "7. BRAND NEUTRALITY: Absolutely NO trademarked names."
      << "\r\n";
    t << "8. CATEGORY RULE: If <dataset_a_adobe> is missing or disabled, return empty strings for "
         "category fields. Never hallucinate category names."
      << "\r\n";
    t << "</constraints>"
      << "\r\n"
      << "\r\n";

    if (!concept.isEmpty())
    t << "<context_concept>" << concept << "</context_concept>"
      << "\r\n";
    if (!input.include.isEmpty())
        t << "<mandatory_keywords>" << input.include << "</mandatory_keywords>"
          << "\r\n";
    // The fixed terms come first, and the exclude text is appended as given after ", ", unquoted
    // and unchecked.
    t << "<forbidden_terms>"
      << "\"day\", \"daylight\", \"indoors\", \"indoor\", \"indoors shot\", \"vertical\", "
         "\"horizontal\", \"landscape orientation\", \"portrait orientation\", \"person\", "
         "\"adult\", \"human\", \"twenties\"";
    if (!input.exclude.isEmpty())
        t << ", " << input.exclude;
    t << "</forbidden_terms>"
      << "\r\n";
    if (input.categories) {
        // Adobe names are joined with ", " by adobeList, while the two Shutterstock lists go
        // through commaText, with bare commas and quotes only where needed.
        t << "<dataset_a_adobe>\r\nALLOWED_VALUES: " << adobeList(input.adobeCategories) << "\r\n";
        t << "STRICT_RULE: Choose exactly ONE name from the list above. If no perfect match, "
             "choose the closest logical one."
          << "\r\n";
        t << "</dataset_a_adobe>"
          << "\r\n"
          << "<dataset_b_shutterstock>"
          << "\r\n";
        t << "PRIMARY: " << commaText(input.shutterCategories1) << "\r\n";
        t << "SECONDARY: " << commaText(input.shutterCategories2) << "\r\n";
        t << "</dataset_b_shutterstock>"
          << "\r\n";
    }
    // These count phrases are the tags that constraint 5 sends to the end of the keywords.
    if (input.people)
        t << "<people_detection>\r\n"
             "- 1 subject: \"one person\"\r\n"
             "- 2 subjects: \"two people\"\r\n"
             "- 3 to 5 subjects: \"small group of people\"\r\n"
             "- More than 5 subjects: \"large group of people\"\r\n"
             "</people_detection>\r\n";
    t << "\r\n"
      << "\r\n";

    t << "### FINAL GATEKEEPER AUDIT (MANDATORY) ###"
      << "\r\n";
    t << "1. CATEGORY VALIDATION: Verify that \"adobe_category\", \"shutterstock_category_1\", and "
         "\"shutterstock_category_2\" are exact matches from the allowed datasets."
      << "\r\n";
    t << "2. ESSENCE & RANKING AUDIT: Verify that the first 10 keywords contain the primary "
         "subjects, main objects, and the specific setting before listing abstract concepts."
      << "\r\n";
    t << "3. EXCLUSION CHECK: Scan the keywords array and remove any technical orientation terms "
         "or phrases found in <forbidden_terms>."
      << "\r\n";
    t << "4. FORMAT CHECK: Ensure proper sentence style capitalization for Title/Description, "
         "verify mandatory_keywords are present, and delete duplicate keywords."
      << "\r\n";
    t << "5. OUTPUT: Return only the final JSON object."
      << "\r\n";
    return t.result();
}

// Unlike the standard prompt, this one puts the banned strings and the corrections text first,
// adds a keyword_audit field to the schema, has no category fields, and always writes the concept
// and mandatory terms lines, empty when unset. Its keyword line is always a range: from 20, to 50
// gives "between 20 and 50 keywords".
QString buildGettyPrompt(const PromptInput& input) {
    Text t;
    t << "<system_instruction>\r\n"
         "ROLE: Professional Getty Images Tagging Specialist & Senior Metadata Engineer. Return "
         "ONLY JSON.\r\n"
         "GOAL: Maximize commercial discoverability with high-converting, clean metadata for "
         "microstock agencies.\r\n"
         "</system_instruction>\r\n\r\n"
         "<dictionary_laws>\r\n"
         "BANNED_STRINGS: [";
    // bannedStrings supplies the fixed terms, the blacklist, each correction's source word and the
    // exclude text in one comma list.
    t << bannedStrings(input) << "]"
      << "\r\n";
    t << "MANDATORY_TRANSFORMATIONS (Source->Target):"
      << "\r\n";
    // The corrections text goes in verbatim, its own line breaks included, followed by one more CR
    // LF.
    t << input.dictionaryText << "\r\n";
    t << "</dictionary_laws>"
      << "\r\n"
      << "\r\n";

    t << "<lexical_firewall>"
      << "\r\n";
    t << "1. KEYWORD-ONLY SCOPE: BANNED_STRINGS and \"Source\" words are only \"Poison Tokens\" "
      << "within the \"keywords\" array. You MAY use them in Title/Description if they "
      << "improve natural flow and commercial appeal."
      << "\r\n";
    t << "2. FRAGMENT LOCK: Transformed keywords are \"Spent.\" No repetitions in the array."
      << "\r\n";
    t << "3. STEMMING PROTECTION: Rules apply to all keyword suffixes."
      << "\r\n";
    t << "</lexical_firewall>"
      << "\r\n"
      << "\r\n";

    if (input.deepVision)
        t << kDeepVisionBlock;
    t << "<output_schema>"
      << "\r\n"
      << "{"
      << "\r\n";
    t << "  \"keyword_audit\": \"List banned words detected and their removal/transformation.\","
      << "\r\n";
    t << "  \"title\": \"Max " << input.titleMax << " chars, Sentence style.\","
      << "\r\n";
    t << "  \"description\": \"Max " << input.descriptionMax
      << " chars, Sentence style. Start with the core subject and commercial concept.\","
      << "\r\n";
    t << "  \"keywords\": []"
      << "\r\n"
      << "}"
      << "\r\n"
      << "</output_schema>"
      << "\r\n"
      << "\r\n";

    t << "<input_data>"
      << "\r\n";
    // Trimmed here as well, but never left out: an empty concept gives a bare "CONCEPT: " line.
    t << "CONCEPT: " << common::trimControls(input.concept) << "\r\n";
    t << "MANDATORY_TERMS: " << input.include << "\r\n";
    // With people on, the population rules replace the no-people constraint; neither block ends in
    // a line break of its own, which the next statement adds.
    if (input.people)
        t << "<getty_people_rules>\r\n"
             "- PLACEMENT: Population tags MUST be the final keywords in the array.\r\n"
             "- FORMAT: 1 subject: \"one person\", 2 subjects: \"two people\", 3-5: \"small "
             "group\", 5+: \"large group\".\r\n"
             "</getty_people_rules>";
    else
        t << "<constraints>NO PEOPLE OR AGE TAGS ALLOWED.</constraints>";
    t << "\r\n"
      << "</input_data>"
      << "\r\n"
      << "\r\n";

    t << "### THE SUPREME LAW ###"
      << "\r\n";
    t << "1. KEYWORDS: "
      << QStringLiteral("between %1 and %2 keywords. Priority: Accuracy over quantity.")
             .arg(input.from)
             .arg(input.to)
      << " NEVER exceed limit."
      << "\r\n";
    t << "2. MANDATORY COMPLIANCE: All terms in MANDATORY_TERMS must be included."
      << "\r\n";
    t << "3. COMMERCIAL CORE HIERARCHY: Prioritize the absolute essence and the commercial "
         "\"story\" of the scene. Focus on primary subjects, interactions, and shared emotions. "
         "You MUST identify and assign specific social/relational identities suggested by "
         "behavior and proximity (e.g., \"mother and daughter\" or \"business partners\" instead "
         "of generic \"two people\")."
      << "\r\n";
    t << "4. CONCEPTUAL ANCHORING: Extract the high-level commercial concepts and metaphors "
         "represented by the image (e.g., \"innovation\", \"teamwork\", \"well-being\"). Balance "
         "these with the literal core elements so that abstract terms do not displace the "
         "concrete reality of the scene."
      << "\r\n";
    t << "5. ANTI-LITERALISM FILTER: Avoid over-describing basic, irrelevant, and overly obvious "
         "physical micro-movements (e.g., \"looking at screen\", \"holding pen\") unless they are "
         "the central focus of the entire image. Focus on the value and meaning of the action."
      << "\r\n";
    t << "6. CONTEXTUAL RELEVANCE: Only include environmental or background elements if they are "
         "integral to the primary action. Incidental background objects are low-priority "
         "fillers."
      << "\r\n";
    t << "7. RANKING & SEO PATTERN (STRICT):"
      << "\r\n";
    t << "    - Keywords 1-10 MUST explicitly anchor the core action and setting. These top slots "
         "must feature the primary subjects, the specific objects they are interacting with, and "
         "the exact location, fully reflecting the essence of the Description."
      << "\r\n";
    t << "    - Keywords 11 and below: Move high-level abstract concepts, secondary descriptive "
         "attributes, and wardrobe here."
      << "\r\n";
    t << "8. ZERO LEAK POLICY: BANNED_STRINGS are strictly forbidden within the keywords array."
      << "\r\n";
    t << "9. SEMANTIC CASE RULE: For Title and Description, only the first letter of each sentence "
         "must be capitalized."
      << "\r\n";
    t << "10. BRAND & FORMAT NEUTRALITY: Absolutely NO trademarked names. Do NOT use technical "
         "orientation or image format terms (e.g., \"horizontal\", \"vertical\", \"square\", "
         "\"color image\")."
      << "\r\n";
    t << "11. LOGO SILENCE RULE: If no logo is found, start the description immediately."
      << "\r\n";
    t << "\r\n";

    t << "### FINAL GATEKEEPER AUDIT (MANDATORY) ###"
      << "\r\n";
    t << "1. RE-SCAN: Verify all keywords against BANNED_STRINGS and MANDATORY_TRANSFORMATIONS."
      << "\r\n";
    t << "2. ESSENCE AUDIT: Verify that the first 10 keywords contain the primary subjects, main "
         "objects, and the specific setting before listing abstract concepts or secondary "
         "background details."
      << "\r\n";
    t << "3. FORMAT CHECK: Ensure proper sentence style capitalization for Title/Description, "
         "verify mandatory_keywords are present, and delete duplicate keywords."
      << "\r\n";
    t << "4. OUTPUT: Return only the JSON object."
      << "\r\n";
    return t.result();
}

// A missing file gives an empty string, while a file that exists but cannot be read throws
// platform::Error. Every line, blank ones included, is followed by CR LF.
QString readGettyDictionaryText(const QString& programFolder) {
    const QString path = programFolder + QLatin1String(common::GettyCorrectionsFileName);
    if (!QFileInfo::exists(path))
        return QString();
    QStringList lines;
    readWholeLines(path, &lines);
    QString text;
    for (const QString& line : lines)
        text += line + kCrLf;
    return text;
}

// A missing file gives an empty string; otherwise every line goes through commaText, so a blank
// line becomes an empty item, and a file whose only line is blank gives a pair of double quotes.
QString readGettyBlacklistCommaText(const QString& programFolder) {
    const QString path = programFolder + QLatin1String(common::GettyBlacklistFileName);
    if (!QFileInfo::exists(path))
        return QString();
    QStringList lines;
    readWholeLines(path, &lines);
    return commaText(lines);
}

} // namespace tagger
