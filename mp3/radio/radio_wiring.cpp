// Connects the radio controls' events to their handlers and sets up the two downloaders.
#include "state/TForm1.h"

#include "error.h"
#include "http_get.h"
#include "list_hooks.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {
HttpGet* downloader(QObject* parent)
{
    auto* get = new HttpGet(parent);
    get->setAcceptTypes(QStringLiteral("*/*"));
    get->setAgent(QStringLiteral("UtilMind HTTPGet"));
    return get;
}
}  // namespace

void TForm1::wireRadio()
{
    HTTPGet1 = downloader(this);
    HTTPGet2 = downloader(this);
    connect(HTTPGet1, &HttpGet::doneFile, this,
            [this](const QString& datei, qint64 groesse) { guarded([&] { HTTPGet1DoneFile(datei, groesse); }); });
    connect(HTTPGet1, &HttpGet::error, this, [this] { guarded([this] { HTTPGet1Error(); }); });
    connect(HTTPGet2, &HttpGet::doneFile, this,
            [this](const QString& datei, qint64 groesse) { guarded([&] { HTTPGet2DoneFile(datei, groesse); }); });
    connect(HTTPGet2, &HttpGet::error, this, [this] { guarded([this] { HTTPGet2Error(); }); });

    connect(dasRadioB, &QPushButton::clicked, this, [this] { guarded([this] { dasRadioBClick(); }); });
    connect(radioT, &QTimer::timeout, this, [this] { guarded([this] { radioTTimer(); }); });

    // Any mouse button or Enter on the station list connects the station.
    new ListPressHook(radiosenderLB, [this] { guarded([this] { radiosenderLBClick(); }); });
    new ListKeyHook(radiosenderLB, [this] { guarded([this] { radiosenderLBClick(); }); }, nullptr);

    connect(radiolisteexitB, &QPushButton::clicked, this, [this] { guarded([this] { radiolisteexitBClick(); }); });
    connect(radiolistesaveB, &QPushButton::clicked, this, [this] { guarded([this] { radiolistesaveBClick(); }); });
    connect(radiolisteladenB, &QPushButton::clicked, this, [this] { guarded([this] { radiolisteladenBClick(); }); });

    // A link is played when the user picks it with the mouse or moves to it with the keys.
    connect(sendertitelLB, &QListWidget::clicked, this, [this] { guarded([this] { sendertitelLBClick(); }); });
    new ListKeyHook(sendertitelLB, nullptr, [this] { guarded([this] { sendertitelLBClick(); }); });
    connect(senderlisteexitB, &QPushButton::clicked, this, [this] { guarded([this] { senderlisteexitBClick(); }); });
    connect(senderspeichernB, &QPushButton::clicked, this, [this] { guarded([this] { senderspeichernBClick(); }); });
}
