// How the main window's commands wait for the record query's statements: on a worker, with
// the window going on meanwhile. Each command's remaining steps follow when the statement has
// ended, in the order its steps would have run on this thread.
#include "keyword_db/Unit1.h"

#include "keyword_db/DMUnit.h"
#include "keyword_db/RememberedStatement.h"
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/dataset/Dataset.h"

void TForm1::recordsInBackground(std::function<void()> then,
                                 std::function<void(std::exception_ptr)> ended) {
    auto done = [then = std::move(then), ended = std::move(ended)](std::exception_ptr error) {
        if (ended)
            platform::runGuarded([&] { ended(error); });
        platform::runGuarded([&] {
            if (platform::isInterrupted(error))
                return;
            if (error)
                std::rethrow_exception(error);
            if (then)
                then();
        });
    };
    DM->FDQuery1->openInBackground(this, std::move(done));
}

void TForm1::reopenInBackground(const keyword_db::ShownResult& shown, std::function<void()> then) {
    platform::Query* query = DM->FDQuery1;
    const auto finish = [then](std::exception_ptr) {
        if (then)
            then();
    };
    try {
        shown.statement.restoreTo(query);
        if (!shown.open) {
            finish(nullptr);
            return;
        }
        const qint64 id = shown.currentId;
        // A failure to reopen leaves less shown; the command's own failure is the one told.
        query->openInBackground(this, [query, id, finish](std::exception_ptr error) {
            if (!error && id != -1)
                platform::runGuarded([&] { query->Locate(QStringLiteral("ID"), id); });
            finish(error);
        });
    } catch (const std::exception&) {
        finish(nullptr);
    }
}

void TForm1::replaceRunningRead() {
    DM->FDQuery1->interruptBackground();
}
