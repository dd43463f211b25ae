#include "pictures.h"

#include "resources/picture_data.h"

#include <QImage>
#include <QPixmapCache>

// Made from raw pixels: no image decoder, so Qt loads none of its image plugins.
QPixmap bild(const QString& name)
{
    const QString key = QStringLiteral("mp3-picture-") + name;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    for (const PictureData& data : kPictures) {
        if (name == QLatin1String(data.name)) {
            const QImage pixels(data.rgba, data.width, data.height, data.width * 4, QImage::Format_RGBA8888);
            picture = QPixmap::fromImage(pixels);
            QPixmapCache::insert(key, picture);
        }
    }
    return picture;
}
