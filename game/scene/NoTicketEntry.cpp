// Without windows there is no entry window: a prize click only hides the panel.
#include "game/scene/ExchangeActivity.h"

std::unique_ptr<IExchangeEntryPopup> MakeExchangeEntryPopup(const ExchangeServices&, TicketSubmit) { return nullptr; }
