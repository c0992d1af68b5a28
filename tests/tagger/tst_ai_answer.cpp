// Reading the AI's reply: cutting out the JSON object, looking up members under tolerant names
// and the keyword list.
#include "tagger/AIAnswer.h"

#include <QTest>

// Tests the reply reader's four entry points: ExtractJsonObjectText, parseJsonReplyObject,
// FindJsonValue and jsonKeywordsText.
class TestAIAnswer : public QObject {
    Q_OBJECT
private slots:
    // The rows show that extraction cuts from the first '{' to the last '}' rather than matching
    // braces. A stray brace before or after the object is kept inside the cut, and the result is
    // empty when no '}' follows the first '{'.
    void extractsTheObject_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare object") << R"({"title":"Sea"})"
                                     << R"({"title":"Sea"})";
        QTest::newRow("fenced code block") << "```json\n{\"title\":\"Sea\"}\n```"
                                           << R"({"title":"Sea"})";
        QTest::newRow("prose around") << "Here is the metadata: {\"a\":{\"b\":1}} Hope this helps."
                                      << R"({"a":{"b":1}})";
        // The last '}' belongs to the prose, so the cut ends there: "{"a":1} and a }".
        QTest::newRow("brace after the object") << "{\"a\":1} and a } more"
                                                << "{\"a\":1} and a }";
        QTest::newRow("brace before the object") << "use { like {\"a\":1}"
                                                 << "{ like {\"a\":1}";
        QTest::newRow("no braces") << "I cannot tag this image."
                                   << "";
        QTest::newRow("opening brace only") << "{\"title\":"
                                            << "";
        // The first '{' comes after the last '}', so no span exists and the result is empty.
        QTest::newRow("closing before opening") << "} text {"
                                                << "";
        QTest::newRow("empty object") << "{}"
                                      << "{}";
        QTest::newRow("empty text") << ""
                                    << "";
    }
    void extractsTheObject() {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(tagger::ExtractJsonObjectText(reply), expected);
    }

    // Only a text that is exactly one JSON object (blanks around it allowed) is read.
    void parsesOnlyOneWholeObject_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("members");
        QTest::newRow("object") << R"({"title":"A","description":"B"})" << true << 2;
        QTest::newRow("blanks around") << " \n{\"a\":1}\r\n " << true << 1;
        QTest::newRow("empty object") << "{}" << true << 0;
        // The stray-brace cuts that extraction produces are rejected here, so a reply with braces
        // in its prose gives no answer.
        QTest::newRow("text after the object") << "{\"a\":1} and a }" << false << 0;
        QTest::newRow("text before the object") << "{ like {\"a\":1}" << false << 0;
        QTest::newRow("two objects") << "{\"a\":1} {\"b\":2}" << false << 0;
        QTest::newRow("trailing comma") << "{\"a\":1,}" << false << 0;
        QTest::newRow("single quotes") << "{'a':1}" << false << 0;
        QTest::newRow("cut off") << "{\"title\":\"Se" << false << 0;
        QTest::newRow("array at the top") << "[{\"a\":1}]" << false << 0;
        QTest::newRow("number at the top") << "12" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        // A NUL is not a blank, so a NUL trailing the object makes the text more than one whole
        // object.
        QTest::newRow("NUL after the object")
            << QStringLiteral("{\"a\":1}") + QChar(0) << false << 0;
        QTest::newRow("NUL, then more")
            << QStringLiteral("{\"a\":1}") + QChar(0) + "x}" << false << 0;
    }
    void parsesOnlyOneWholeObject() {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        QFETCH(int, members);
        tagger::JsonReplyObject obj;
        // A stale member is planted beforehand. Every row expects exactly its own member count,
        // including 0 on failure, so the parser must replace what obj held whether or not it
        // succeeds.
        obj.members.push_back({QStringLiteral("stale"), tagger::JsonKind::Null, QString(), {}});
        QCOMPARE(tagger::parseJsonReplyObject(text, obj), parsed);
        QCOMPARE(int(obj.members.size()), members);
    }

    void deepNestingDoesNotExhaustTheStack() {
        // 200,000 nested brackets: the parse must finish and still find the title, and the deep
        // array member must read as the empty text every container gives.
        const int depth = 200000;
        const QString text = QStringLiteral("{\"title\":\"Deep\",\"a\":") +
                             QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']')) +
                             QStringLiteral("}");
        tagger::JsonReplyObject obj;
        QVERIFY(tagger::parseJsonReplyObject(text, obj));
        QCOMPARE(tagger::FindJsonValue(obj, "title", "Title"), QStringLiteral("Deep"));
        QCOMPARE(tagger::FindJsonValue(obj, "a", "A"), QString());
    }

    // A value's text: strings unescaped, numbers as written, literals spelt out, containers empty.
    void valueTexts_data() {
        // Each value is looked up through FindJsonValue, which returns the member's text rather
        // than a converted value.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("string") << R"("Sea at dawn")"
                                << "Sea at dawn";
        QTest::newRow("escapes") << "\"a \\\"b\\\"\\n\\u00e9\\ud83d\\ude00\\\\\""
                                 << QString::fromUtf8("a \"b\"\n\xc3\xa9\xf0\x9f\x98\x80\\");
        QTest::newRow("integer") << "12"
                                 << "12";
        QTest::newRow("negative") << "-7"
                                  << "-7";
        // Numbers keep their source text, never a round trip through double: "-0" stays "-0",
        // "1.50" keeps its zero, and "1E3" does not become 1000.
        QTest::newRow("negative zero") << "-0"
                                       << "-0";
        QTest::newRow("fraction kept") << "1.50"
                                       << "1.50";
        QTest::newRow("exponent kept") << "1E3"
                                       << "1E3";
        QTest::newRow("large unsigned") << "18446744073709551615"
                                        << "18446744073709551615";
        QTest::newRow("beyond 64 bits") << "123456789012345678901234567890"
                                        << "123456789012345678901234567890";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("false") << "false"
                               << "false";
        QTest::newRow("null") << "null"
                              << "null";
        QTest::newRow("object") << R"({"x":"y"})"
                                << "";
        QTest::newRow("array") << R"(["x"])"
                               << "";
        // The blank after a number ends the number and is not part of its text.
        QTest::newRow("number before a blank") << "42 "
                                               << "42";
        // Numbers outside double's range are still accepted, since their text is all that is kept.
        QTest::newRow("beyond double range") << "1e400"
                                             << "1e400";
        QTest::newRow("beyond double range, negative") << "-1.5E+999"
                                                       << "-1.5E+999";
        QTest::newRow("below double precision") << "1e-400"
                                                << "1e-400";
        QTest::newRow("200,000 digits")
            << QString(200000, QLatin1Char('7')) << QString(200000, QLatin1Char('7'));
        // A lone escaped surrogate, high or low, becomes U+FFFD, and the characters around it are
        // kept.
        QTest::newRow("escaped high surrogate alone")
            << R"("a\ud83db")" << QStringLiteral("a\uFFFDb");
        QTest::newRow("escaped low surrogate alone") << R"("\ude00")" << QStringLiteral("\uFFFD");
    }
    void valueTexts() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        tagger::JsonReplyObject obj;
        // Each value is read as the only member, "title", of an object.
        QVERIFY(tagger::parseJsonReplyObject("{\"title\":" + json + "}", obj));
        QCOMPARE(tagger::FindJsonValue(obj, "title", "Title"), expected);
        // The same value as the last member, with no blank before the closing brace.
        QVERIFY(tagger::parseJsonReplyObject("{\"x\":0,\"title\":" + json.trimmed() + "}", obj));
        QCOMPARE(tagger::FindJsonValue(obj, "title", "Title"), expected);
    }

    // Members the tagger does not read may hold any valid JSON, numbers no double holds
    // included; the answer is still taken.
    void unreadMembersNeverSpoilTheAnswer_data() {
        // Each row is one extra member: oversized numbers, deep containers, or a lone surrogate in
        // a string that is never read.
        QTest::addColumn<QString>("extra");
        QTest::newRow("score beyond double range") << R"("score":1e400)";
        QTest::newRow("huge integer") << "\"id\":" + QString(200000, QLatin1Char('9'));
        QTest::newRow("huge negative integer") << "\"id\":-" + QString(400, QLatin1Char('9'));
        QTest::newRow("deep inside") << R"("audit":{"checks":[[1E+5000],{"x":-2e999}]})";
        QTest::newRow("in an array member") << R"("keyword_audit":[1e400,"ok"])";
        QTest::newRow("lone surrogate in an unread string") << R"("note":"\udfff")";
    }
    void unreadMembersNeverSpoilTheAnswer() {
        QFETCH(QString, extra);
        // The extra member is put first, in the middle and last, so no position of it may change
        // the title or the keyword list.
        for (const QString& reply :
             {"{" + extra + R"(,"title":"Gull","keywords":["gull","sea"]})",
              R"({"title":"Gull",)" + extra + R"(,"keywords":["gull","sea"]})",
              R"({"title":"Gull","keywords":["gull","sea"],)" + extra + "}"}) {
            tagger::JsonReplyObject obj;
            // Only the first 80 characters go into the failure message, since some replies hold
            // 200,000 digits.
            QVERIFY2(tagger::parseJsonReplyObject(reply, obj), qPrintable(reply.left(80)));
            QCOMPARE(tagger::FindJsonValue(obj, "title", "Title"), QStringLiteral("Gull"));
            QCOMPARE(tagger::jsonKeywordsText(obj), QStringLiteral("gull, sea"));
        }
    }

    // The lookups the answer handler makes, with the member names a model may use.
    void findsMembersUnderTolerantNames_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("altKey");
        QTest::addColumn<QString>("expected");
        // The rows show that lookup ignores case, underscores and blanks. Only top-level members
        // are searched, and the first of several matching members wins.
        QTest::newRow("exact name") << R"({"title":"A"})"
                                    << "title"
                                    << "Title"
                                    << "A";
        QTest::newRow("capital title") << R"({"Title":"A"})"
                                       << "title"
                                       << "Title"
                                       << "A";
        QTest::newRow("upper-case title") << R"({"TITLE":"A"})"
                                          << "title"
                                          << "Title"
                                          << "A";
        QTest::newRow("no title member") << R"({"description":"B"})"
                                         << "title"
                                         << "Title"
                                         << "";
        // A name that merely contains "title" does not match; the looser matching shown below is
        // limited to the adobe key.
        QTest::newRow("title has no fallback") << R"({"image_title":"A"})"
                                               << "title"
                                               << "Title"
                                               << "";
        QTest::newRow("description by underscores") << R"({"Des_crip_tion":"B"})"
                                                    << "description"
                                                    << "Description"
                                                    << "B";
        QTest::newRow("first of equal names wins") << R"({"title":"A","title":"B"})"
                                                   << "title"
                                                   << "Title"
                                                   << "A";
        QTest::newRow("first of names equal but for case wins") << R"({"Title":"A","title":"B"})"
                                                                << "title"
                                                                << "Title"
                                                                << "A";
        QTest::newRow("nested members are not looked into") << R"({"data":{"title":"A"}})"
                                                            << "title"
                                                            << "Title"
                                                            << "";
        QTest::newRow("adobe without underscore") << R"({"AdobeCategory":"Travel"})"
                                                  << "adobe_category"
                                                  << "Adobe_Category"
                                                  << "Travel";
        QTest::newRow("adobe with a blank") << R"({"adobe category":"Travel"})"
                                            << "adobe_category"
                                            << "Adobe_Category"
                                            << "Travel";
        // With no exact match for the adobe key, a looser name such as adobe_stock_cat is
        // accepted. The next row shows that an exact name wins even when a looser one comes before
        // it.
        QTest::newRow("adobe by containment") << R"({"title":"A","adobe_stock_cat":"Food"})"
                                              << "adobe_category"
                                              << "Adobe_Category"
                                              << "Food";
        QTest::newRow("exact adobe name before a containing one")
            << R"({"adobe_stock":"X","adobe_category":"Food"})"
            << "adobe_category"
            << "Adobe_Category"
            << "Food";
        QTest::newRow("containment only for adobe keys") << R"({"adobe_title":"X"})"
                                                         << "title"
                                                         << "Title"
                                                         << "";
        QTest::newRow("shutter alternative name") << R"({"Shutter1":"Arts"})"
                                                  << "shutterstock_category_1"
                                                  << "Shutter1"
                                                  << "Arts";
        // Ignoring blanks and case, "Shutterstock Category 2" reads as shutterstockcategory2 and
        // matches the key.
        QTest::newRow("shutter with a blank before its digit")
            << R"({"Shutterstock Category 2":"Nature"})"
            << "shutterstock_category_2"
            << "Shutter2"
            << "Nature";
        // shutter_b2 comes first, yet category 1 gets "One" from shutter_a1. Loose shutter names
        // are told apart by their digit, not by their order.
        QTest::newRow("shutter first by digit") << R"({"shutter_b2":"Two","shutter_a1":"One"})"
                                                << "shutterstock_category_1"
                                                << "Shutter1"
                                                << "One";
        QTest::newRow("shutter second by digit") << R"({"shutter_a1":"One","shutter_b2":"Two"})"
                                                 << "shutterstock_category_2"
                                                 << "Shutter2"
                                                 << "Two";
        // Without a digit a shutter-like name is not assigned to either category.
        QTest::newRow("shutter without a digit") << R"({"shutterstock":"Arts"})"
                                                 << "shutterstock_category_1"
                                                 << "Shutter1"
                                                 << "";
        QTest::newRow("number value as written") << R"({"shutter_1":7.0})"
                                                 << "shutterstock_category_1"
                                                 << "Shutter1"
                                                 << "7.0";
        // A null value comes back as the text "null", not as empty, so a caller sees "null" unless
        // it checks for it.
        QTest::newRow("null value") << R"({"adobe_category":null})"
                                    << "adobe_category"
                                    << "Adobe_Category"
                                    << "null";
    }
    void findsMembersUnderTolerantNames() {
        QFETCH(QString, reply);
        QFETCH(QString, key);
        QFETCH(QString, altKey);
        QFETCH(QString, expected);
        tagger::JsonReplyObject obj;
        QVERIFY(tagger::parseJsonReplyObject(reply, obj));
        QCOMPARE(tagger::FindJsonValue(obj, key, altKey), expected);
    }

    // Keywords come only from an array named exactly "keywords".
    void keywordList_data() {
        // Unlike FindJsonValue, the keyword lookup matches the name exactly, case included. Items
        // are joined with ", ".
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("array of strings") << R"({"keywords":["sea","dawn","boat"]})"
                                          << "sea, dawn, boat";
        QTest::newRow("capital K") << R"({"Keywords":["sea","dawn"]})"
                                   << "";
        QTest::newRow("one string") << R"({"keywords":"sea, dawn"})"
                                    << "";
        // Number items keep their written text here as well: "2.50", "-0" and "3e2" are unchanged.
        QTest::newRow("numbers as written") << R"({"keywords":[1,2.50,-0,3e2]})"
                                            << "1, 2.50, -0, 3e2";
        // Literals are spelt out and containers give empty items. Each item still gets its
        // separator, so "true, null, , , z" shows two empty places.
        QTest::newRow("mixed items") << R"({"keywords":[true,null,{"x":"y"},["a"],"z"]})"
                                     << "true, null, , , z";
        QTest::newRow("empty array") << R"({"keywords":[]})"
                                     << "";
        QTest::newRow("none") << R"({"title":"A"})"
                              << "";
        // Only the first member named "keywords" counts: it is a string, so the array after it is
        // ignored and the list is empty.
        QTest::newRow("first of that name, not an array") << R"({"keywords":"x","keywords":["a"]})"
                                                          << "";
        QTest::newRow("first of that name, an array") << R"({"keywords":["a"],"keywords":["b"]})"
                                                      << "a";
        // keyword_audit is a different name, so its array is not added to the list.
        QTest::newRow("among other members")
            << R"({"title":"T","keywords":["a","b"],"keyword_audit":["c"]})"
            << "a, b";
    }
    void keywordList() {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        tagger::JsonReplyObject obj;
        QVERIFY(tagger::parseJsonReplyObject(reply, obj));
        QCOMPARE(tagger::jsonKeywordsText(obj), expected);
    }

    // A whole reply as a model gives it, read the way the answer handler reads it.
    void wholeReply() {
        // A reply as a model might send it: prose, a fenced block, a capitalised Title, a number
        // among the keywords, "Adobe Category" with a blank, and Shutter2 null.
        const QString reply = QStringLiteral(
            "Sure! Here you go:\n```json\n{\n  \"Title\": \"Fishing boat at dawn\",\n"
            "  \"description\": \"A small boat on a calm sea.\",\n"
            "  \"keywords\": [\"boat\", \"sea\", 2024],\n  \"Adobe Category\": \"Transport\",\n"
            "  \"shutterstock_category_1\": \"Transportation\",\n  \"Shutter2\": null\n}\n```");
        tagger::JsonReplyObject obj;
        // Extraction comes first, then the strict parse of the cut-out text, the order the answer
        // handler uses.
        QVERIFY(tagger::parseJsonReplyObject(tagger::ExtractJsonObjectText(reply), obj));
        QCOMPARE(tagger::FindJsonValue(obj, "title", "Title"),
                 QStringLiteral("Fishing boat at dawn"));
        QCOMPARE(tagger::FindJsonValue(obj, "description", "Description"),
                 QStringLiteral("A small boat on a calm sea."));
        // The number 2024 joins the list as its written text.
        QCOMPARE(tagger::jsonKeywordsText(obj), QStringLiteral("boat, sea, 2024"));
        QCOMPARE(tagger::FindJsonValue(obj, "adobe_category", "Adobe_Category"),
                 QStringLiteral("Transport"));
        QCOMPARE(tagger::FindJsonValue(obj, "shutterstock_category_1", "Shutter1"),
                 QStringLiteral("Transportation"));
        // The null shutter category arrives as the text "null", as in the null value row.
        QCOMPARE(tagger::FindJsonValue(obj, "shutterstock_category_2", "Shutter2"),
                 QStringLiteral("null"));
    }
};

// Runs without a GUI, since only text parsing is tested.
QTEST_GUILESS_MAIN(TestAIAnswer)
#include "tst_ai_answer.moc"
