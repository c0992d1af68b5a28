#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QThread;

namespace platform {

// The AI cloud component: one attached image, a prompt, Execute, and three events delivered on
// the thread that owns the component (the user-interface thread) in the order Executed,
// RequestComplete, then RequestsComplete once no request is left. Underneath it speaks
// Google Gemini's REST interface from a worker thread of its own.
class CloudAI : public QObject {
    Q_OBJECT
public:
    enum class Service { Gemini };
    enum class FileType { Image };

    // What the service answered, handed to Executed for a 2xx answer whose body could be read.
    struct Response {
        QString Text; // the model's reply text, its text parts joined, exactly as it gave them
    };
    struct RequestResult {
        bool Success = false; // exactly for 200, 201, 202 and 204
        int HttpStatusCode = 0;
    };

    // Read when Execute starts a request; later changes apply to the next one.
    struct Settings {
        Service service = Service::Gemini;
        // Empty or blanks only: no key. Blanks and line breaks inside are dropped when sent.
        QString geminiApiKey;
        QString geminiModel = QStringLiteral("gemini-3.5-flash"); // model id, sent as is
        double temperature = 0.75;
        // Until the connection stands, and then the longest wait for the next data; 0 or less
        // waits without limit.
        int connectTimeoutMs = 180000;
        int readTimeoutMs = 180000;
    };

    explicit CloudAI(QObject* parent = nullptr);
    ~CloudAI() override;

    Settings settings;

    // Files.Clear and Context.Clear.
    void FilesClear();
    void ContextClear();
    // Reads the file at once and keeps its bytes for the request; the file may be deleted
    // afterwards. Raises platform::Error when it cannot be read.
    void AddFile(const QString& path, FileType type);
    // Context.Text: the prompt.
    QString ContextText;

    // Starts the request in the background and returns at once. Raises platform::Error
    // "No API key for service specified" (sending nothing, firing no event) when no key is set.
    bool Execute(const QString& id = QString());

    // Requests started and not yet completed.
    int pendingRequests() const;

    // Google's address unless QM_GEMINI_BASE_URL names another (tests point it at a local
    // server); without a trailing slash.
    static QUrl baseUrl();
    // The generateContent address for settings.geminiModel under baseUrl().
    QUrl endpoint() const;

signals:
    // response is null unless a 2xx answer's body could be read; it is freed after the
    // handlers return. httpStatusCode is 0 when no HTTP answer came.
    void Executed(const platform::CloudAI::Response* response, int httpStatusCode,
                  const QString& httpResult);
    void RequestComplete(const platform::CloudAI::RequestResult& result);
    void RequestsComplete();

private:
    struct Attached {
        QString path;
        QByteArray bytes;
        FileType type = FileType::Image;
    };
    struct Outcome;
    class Worker;
    void deliver(const Outcome& outcome);

    QList<Attached> m_files;
    int m_pending = 0;
    // The network side runs on a thread of its own, so neither building a large request nor
    // feeding its upload waits for this thread's event loop.
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
};

} // namespace platform
