/*
 * Gives each test a player window of its own, in a temporary folder and with a random instance
 * name. The constructor records error messages and builds the form. start() then runs FormCreate
 * and the step after the first picture, and takenIn() lets events run until the playlist queue is
 * idle.
 */
#include "form_fixture.h"

#include "error.h"
#include "shell/intake_queue.h"
#include "state/engine_start.h"
#include "wait.h"

#include <QCoreApplication>
#include <QThread>
#include <QUuid>
#include <unistd.h>

FormFixture::FormFixture(QStringList arguments, bool soundOutput, QString stationListUrl, QString stationDirectoryUrl)
{
    // Set before the form is built, so that messages raised while building it are recorded too.
    setErrorPresenter([this](const QString& text) { errors.append(text); });
    FormEnvironment env =
        FormEnvironment::inFolder(folder(), QStringLiteral("mp3-test-") + QUuid::createUuid().toString(QUuid::Id128));
    env.arguments = std::move(arguments);
    env.stationListUrl = stationListUrl.isEmpty() ? QStringLiteral("http://127.0.0.1:9/download/mp3.snd")
                                                  : stationListUrl;
    env.stationDirectoryUrl = stationDirectoryUrl.isEmpty() ? QStringLiteral("http://127.0.0.1:9") : stationDirectoryUrl;
    env.soundOutput = soundOutput;
    if (soundOutput)
        env.engineStart = std::make_shared<EngineStart>();
    form_ = std::make_unique<TForm1>(env);
}

FormFixture::~FormFixture()
{
    // The form goes while the handler still stands. The handler holds this fixture's pointer, so
    // it must be taken away before errors is gone.
    form_.reset();
    setErrorPresenter(nullptr);
}

void FormFixture::start()
{
    // Begun here, not at construction: a test may take the sound server away in between.
    if (const auto& engineStart = form_->environment().engineStart) {
        engineStart->run();
        // No event runs meanwhile, as none did in the program before FormCreate.
        for (int ms = 0; ms < 10000 && !engineStart->result(); ms += 2)
            QThread::msleep(2);
    }
    form_->FormCreate();
    form_->nach_erstem_bild();
}

bool FormFixture::takenIn(int timeoutMs)
{
    // No queue counts as taken in.
    const IntakeQueue* queue = form_->shellState().einlesen;
    return waitUntil([queue] { return !queue || !queue->busy(); }, timeoutMs);
}

QString fixturePath(const QString& name) { return QStringLiteral(MP3_FIXTURE_DIR "/") + name; }
