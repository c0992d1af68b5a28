/*
 * Collects files and context text to send to a generative AI service, and works out the service's
 * base address. AddFile reads a file's whole contents into memory when it is called, so later
 * changes to that file on disk are not seen. A file that cannot be opened raises an Error that
 * names the path and gives the reason. FilesClear and ContextClear empty their two collections
 * separately.
 */
#include "platform/CloudAI.h"

#include "platform/Errors.h"

#include <QFile>

namespace platform {

CloudAI::CloudAI(QObject* parent) : QObject(parent) {}

CloudAI::~CloudAI() = default;

void CloudAI::FilesClear() {
    m_files.clear();
}

void CloudAI::ContextClear() {
    ContextText.clear();
}

void CloudAI::AddFile(const QString& path, FileType type) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    m_files.append({path, file.readAll(), type});
}

int CloudAI::pendingRequests() const {
    return m_pending;
}

// A non-empty QM_GEMINI_BASE_URL overrides the built-in address. If the variable is unset or
// empty, the built-in address is used.
QUrl CloudAI::baseUrl() {
    const QByteArray overridden = qgetenv("QM_GEMINI_BASE_URL");
    if (!overridden.isEmpty())
        return QUrl(QString::fromUtf8(overridden));
    return QUrl(QStringLiteral("https://generativelanguage.googleapis.com"));
}

bool CloudAI::Execute(const QString& id) {
    Q_UNUSED(id);
    if (settings.geminiApiKey.isEmpty())
        throw Error(QStringLiteral("No API key for service specified"));
    // The request itself is sent by the network side, which is not written yet.
    throw Error(QStringLiteral("The AI service is not available in this build"));
}

} // namespace platform
