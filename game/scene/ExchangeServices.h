// What the ticket exchange activity uses of the application and the connection: the table
// scene takes it from its host when it makes the activity's panels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/dialogs/CountdownRules.h"

// The own user's place, for the exchange record.
struct ExchangeIdentity {
    int userId = 0;
    int roomId = 0;
    int tableNumber = 0;
    int chair = 0;
    std::string userName;
};

// What the activity uses of the application and the connection.
struct ExchangeServices {
    std::function<void()> queryExchangeInfo;                                  // request 401003
    std::function<void(const std::uint8_t* record, std::size_t size)> submitExchange;  // request 401002
    std::function<int(CountdownBox& box)> showCountdownBox;
    std::function<void(const char* text, int show)> showStatusText;
    std::function<ExchangeIdentity()> identity;
    std::function<void(int& width, int& height)> tableViewSize;  // where the entry window centres
};
