/*
 * Lays out the top of a screen: background, header image, optional card, logo and back button,
 * returned as pointers for the caller to adjust. Positions start from the stage's actual content
 * area, while logo and card are centred on the content width. The bar's height is settled early
 * because the card's default top and the logo's size derive from it.
 */
#include "ui/headerBar.h"

#include "platform/platform.h"

namespace kv {

HeaderBarParts buildHeaderBar(Group& view, HeaderBarOptions options)
{
    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();

    HeaderBarParts parts;
    parts.background = view.add<RectShape>(area.width, area.height);
    parts.background->setAnchor(0, 0);
    parts.background->setPosition(area.x, area.y);
    parts.background->setFill(kScreenBackground);

    parts.bar = view.add<ImageObject>("images/yeniHeaderBar.png");
    const Size barSize = parts.bar->contentSize();
    // Falls back to 120 when the image reports no height, so the layout below still has a usable
    // bar.
    parts.height = barSize.height > 0 ? barSize.height : 120;
    parts.bar->setSize(area.width, parts.height);
    parts.bar->setAnchor(0, 0);
    parts.bar->setPosition(area.x, area.y);

    if (options.withCard) {
        // Negative options mean automatic: with area.y -40, area height 1216 and a bar of 120, the
        // card starts at 80 and is 1096 high, reaching the area's bottom.
        const double top = options.cardTop >= 0 ? options.cardTop : area.y + parts.height;
        const double height = options.cardHeight >= 0 ? options.cardHeight : area.y + area.height - top;
        parts.card = view.add<RectShape>(area.width / 1.1, height);
        parts.card->setAnchor(0.5, 0);
        parts.card->setPosition(stage.contentWidth() / 2, top);
        parts.card->setFill(Color{1, 1, 1, 1});
        // The card goes under the header so that the bar's shadow, if any, falls on it.
        parts.card->toBack();
        // Must follow the card's toBack(), or the background would cover the card.
        parts.background->toBack();
    }

    parts.logo = view.add<ImageObject>("images/logo.png");
    const Size logoSize = parts.logo->contentSize();
    const double logoHeight = parts.height / 2.1;
    // Scales the width by the same factor to keep the proportions, and avoids dividing by zero
    // when the image has no size.
    if (logoSize.height > 0)
        parts.logo->setSize(logoSize.width * logoHeight / logoSize.height, logoHeight);
    parts.logo->setPosition(stage.contentWidth() / 2, area.y + parts.height / 2);

    ImageButtonSpec back;
    back.defaultImage = "images/geriBtnIcon.png";
    back.overImage = "images/geriBtnIcon.png";
    back.id = "geriBtn";
    back.onRelease = [onBack = std::move(options.onBack)](const TouchEvent&) {
        if (onBack)
            onBack();
    };
    parts.geriBtn = view.add<ImageButton>(std::move(back));
    const double w = parts.geriBtn->width();
    parts.geriBtn->setAnchor(0.5, 0.5);
    // The button's right edge lands 20 units past the content width, whatever its own width is.
    parts.geriBtn->setPosition(stage.contentWidth() - w / 2 + 20, 60);
    return parts;
}

} // namespace kv
