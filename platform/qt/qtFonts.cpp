#include "platform/qt/qtFonts.h"

#include "platform/device/system.h"

#include <QFontDatabase>
#include <QStringList>

namespace kv {

QtFonts::QtFonts(std::string resourceDir, Console* console) : m_resourceDir(std::move(resourceDir)), m_console(console)
{
}

QString QtFonts::familyOf(const std::string& fontPath)
{
    const QString key = QString::fromStdString(fontPath);
    auto it = m_families.find(key);
    if (it != m_families.end())
        return *it;
    const QString file = QString::fromStdString(m_resourceDir + "/" + fontPath);
    const int id = QFontDatabase::addApplicationFont(file);
    QString family;
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.first();
    }
    if (family.isEmpty() && m_console)
        m_console->write("font not loaded: " + fontPath);
    m_families.insert(key, family);
    return family;
}

QFont QtFonts::font(const std::string& fontPath, double pixelSize)
{
    const int pixels = qMax(1, qRound(pixelSize));
    auto& sizes = m_fonts[fontPath];
    auto it = sizes.find(pixels);
    if (it == sizes.end())
        it = sizes.emplace(pixels, make(fontPath, pixels)).first;
    return it->second;
}

QFont QtFonts::make(const std::string& fontPath, int pixelSize)
{
    const QString family = familyOf(fontPath);
    QFont f = family.isEmpty() ? QFont() : QFont(family);
    // Several weights of one family come from different files; the file's own style name picks the
    // right face when the family is shared.
    if (!family.isEmpty()) {
        const QString base = QString::fromStdString(fontPath).section('/', -1).section('.', 0, 0);
        const QString styleName = base.section('-', 1);
        if (!styleName.isEmpty())
            f.setStyleName(styleName);
    }
    // Unhinted outlines keep a text's width the same at every device scale, so layout measured in
    // content units matches what is painted.
    f.setPixelSize(pixelSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont QtFonts::font(const TextStyle& style)
{
    return font(style.font, style.size);
}

} // namespace kv
