#pragma once

#include <string_view>

namespace pellumo {

// The bus events, numbered in this order. Each travels on one dispatcher by convention (see
// EventDispatcher.h); members never dispatched are kept for their numbers.
enum class EventType : int {
  SERVER_RETURN = 0,
  REGISTER,
  LOGIN,
  CONFIG,
  MESSAGE,
  REWARD,
  CASH_OUT,
  CASH_OUT_LIST,
  AD_DISPLAY_SUCCESS,
  AD_DISPLAY_FAIL,
  AD_SUCCESS_CALLBACK,  // 10
  FAIL,
  SHOW,
  HIDE,
  USER_STATUS,
  UPDATE_COIN,
  AD_BANNER_CONFIG,
  AD_REWARD,
  NETWORK_ERROR,
  SIGN_CONFIG,
  SIGN_REWARD,  // 20
  QUIZ,
  CHOOSE_ANSWER,
  REBORN,
  USE_LANTERN,
  UPDATE_LANTERN,
  UPDATE_ENEYGY,
  RECEIVE_QUIZ_REWARD,
  COMMON_CONFIG,
  VERSION,
  SLOT_CONFIG,  // 30
  SLOT_SUBMIT,
  SLOT_ROTATE_OVER,
  UPDATE_AVATAR,
  HIDE_BANNER,
  CLOSE_LANTERN_HELP_PANEL,
  CLOSE_GET_LANTERN_PANEL,
  SKIP_SPLASH_AD,
  BATTLE_INFO,
  SHOP_CONFIG,
  SHOP_BUY,  // 40
  BATTLE_MATCH,
  SHOW_RESULT,
  ABANDON_BATTLE,
  RANK,
  SHOW_BATTLE_RESULT_BUTTON,
  START_GAME,
  GET_TOPIC,
  BALANCE_QUIZ,
  UPDATE_GIFT,
  RENDER_DOLLAR_ITEM,  // 50
  SCENIC_LANTERN,
  FRESH_BET_DETAIL,
  UPDATE_DOLLAR_WIN_STATUS,
  TEASER_CHOOSE_LEVEL,
  TEASER_CHOOSE_ANSWER,
  TEASER_CHOOSE_WRONG,
  TEASER_COLLISION_ENTER,
  TEASER_COLLISION_EXIT,
  ACCELERATION,
  DRAGING,  // 60
};

inline constexpr int kEventTypeCount = 61;

// The member's name, for log lines.
std::string_view ToString(EventType type);

}  // namespace pellumo
