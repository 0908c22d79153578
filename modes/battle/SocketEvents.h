#pragma once
// The names of the battle socket's events, each sent or subscribed as its display text.

#include <array>

#include "core/util/EnumText.h"

namespace pellumo {

// Events the client sends.
enum class ClientSocketEvent { MATCH, READY, SEND_ANSWER, ABANDON_BATTLE };

constexpr auto EnumTexts(ClientSocketEvent) {
  return std::array{
      PELLUMO_ENUM_TEXT(ClientSocketEvent, MATCH, "matching"),
      PELLUMO_ENUM_TEXT(ClientSocketEvent, READY, "readyToGo"),
      PELLUMO_ENUM_TEXT(ClientSocketEvent, SEND_ANSWER, "answerQuestion"),
      PELLUMO_ENUM_TEXT(ClientSocketEvent, ABANDON_BATTLE, "abandonBattle"),
  };
}

// Events the battle server sends, in the order the session subscribes to them.
enum class ServerSocketEvent { TEST, MATCH_OVER, SEND_QUESTION, GET_RESULT, SHOW_BALANCE, ERROR };

constexpr auto EnumTexts(ServerSocketEvent) {
  return std::array{
      PELLUMO_ENUM_TEXT(ServerSocketEvent, TEST, "test"),
      PELLUMO_ENUM_TEXT(ServerSocketEvent, MATCH_OVER, "matchOver"),
      PELLUMO_ENUM_TEXT(ServerSocketEvent, SEND_QUESTION, "sendQuestion"),
      PELLUMO_ENUM_TEXT(ServerSocketEvent, GET_RESULT, "answerResult"),
      PELLUMO_ENUM_TEXT(ServerSocketEvent, SHOW_BALANCE, "battleResult"),
      PELLUMO_ENUM_TEXT(ServerSocketEvent, ERROR, "businessError"),
  };
}

}  // namespace pellumo
