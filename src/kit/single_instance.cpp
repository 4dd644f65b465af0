#include "kit/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include "kit/app.h"

namespace kit {

namespace {

// The channel's name: a digest of the key and the user, so two users (or two
// program folders) never meet and the name stays short enough for a socket.
QString channel_name(const std::string& key) {
  QByteArray data = QByteArray::fromStdString(key);
  data += '\0';
  data += QByteArray::number(static_cast<qulonglong>(::getuid()));
  QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().left(20);
  return QStringLiteral("zq-") + QString::fromLatin1(digest);
}

}  // namespace

struct SingleInstance::Impl {
  QString name;
  int lock_fd = -1;
  bool primary = false;
  std::unique_ptr<QLocalServer> server;
  std::function<void(const std::string&)> handler;
};

SingleInstance::SingleInstance(const std::string& key) : impl_(std::make_unique<Impl>()) {
  ensure_app();
  impl_->name = channel_name(key);
  // flock: the kernel drops it when the process ends, however it ends, so a
  // crashed program never keeps the next start out.
  const QByteArray lock_path = QDir(QDir::tempPath()).filePath(impl_->name + QStringLiteral(".lock")).toLocal8Bit();
  impl_->lock_fd = ::open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (impl_->lock_fd < 0) {
    // No lock possible (unwritable temporary folder): run rather than refuse.
    impl_->primary = true;
    return;
  }
  if (::flock(impl_->lock_fd, LOCK_EX | LOCK_NB) != 0) return;  // another process holds it
  impl_->primary = true;
  // A channel left behind by a process that died is ours to replace.
  QLocalServer::removeServer(impl_->name);
  impl_->server = std::make_unique<QLocalServer>();
  impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
  Impl* impl = impl_.get();
  QObject::connect(impl_->server.get(), &QLocalServer::newConnection, [impl] {
    while (QLocalSocket* s = impl->server->nextPendingConnection()) {
      // One line per connection; the socket goes once it is read or closed.
      auto take = [impl, s] {
        if (!s->canReadLine()) return;
        std::string text = s->readLine().trimmed().toStdString();
        s->disconnect();
        s->deleteLater();
        if (impl->handler) impl->handler(text);
      };
      QObject::connect(s, &QLocalSocket::readyRead, take);
      QObject::connect(s, &QLocalSocket::disconnected, take);
      take();
    }
  });
  impl_->server->listen(impl_->name);
}

SingleInstance::~SingleInstance() {
  impl_->server.reset();
  if (impl_->lock_fd >= 0) ::close(impl_->lock_fd);  // releases the flock
}

bool SingleInstance::primary() const { return impl_->primary; }

void SingleInstance::on_message(std::function<void(const std::string&)> handler) {
  impl_->handler = std::move(handler);
}

bool SingleInstance::send(const std::string& text, int wait_ms) {
  if (impl_->primary) return false;
  QElapsedTimer clock;
  clock.start();
  do {
    QLocalSocket socket;
    socket.connectToServer(impl_->name);
    if (socket.waitForConnected(200)) {
      // Written bytes stay readable for the holder after this side closes.
      socket.write(QByteArray::fromStdString(text) + '\n');
      return socket.waitForBytesWritten(1000);
    }
    // The holder may not be listening yet: it claims the lock first.
    QThread::msleep(50);
  } while (clock.elapsed() < wait_ms);
  return false;
}

}  // namespace kit
