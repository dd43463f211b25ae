// Reference for a second start: a bare QCoreApplication that connects to a local socket
// and exits. Exit code 0 when the connection was made.
#include <QCoreApplication>
#include <QLocalSocket>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(argv[1]));
    return socket.waitForConnected(1000) ? 0 : 1;
}
