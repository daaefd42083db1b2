#pragma once
// The distance-sales contract switch of the payment and prepaid screens (`kullanimSozlesmesiBtn`), drawn
// from images/odemeSayfa/kullanimSozlesmesiSprite.png (frame 1 off, frame 2 on). Switching it on shows
// the whole contract, mesafeliSatisSozlesmesi.txt, in the "Mesafeli Satış Sözleşmesi" alert; a contract
// that cannot be read is an empty text and a console line, and the switch still works.

#include "platform/display/group.h"
#include "platform/display/shapes.h"

#include <string>

namespace kv {

class ContractSwitch {
public:
    static constexpr double kWidth = 590, kHeight = 42;

    // Reads the contract now; the switch's top-left corner goes to (x, y) of parent.
    ContractSwitch(Group& parent, double x, double y);

    [[nodiscard]] bool isAccepted() const { return m_accepted; }
    void toggle();
    void removeListeners();
    [[nodiscard]] Group& root() const { return *m_root; }

private:
    Group* m_root = nullptr;
    ImageObject* m_image = nullptr;
    std::string m_contract;
    bool m_accepted = false;
};

} // namespace kv
