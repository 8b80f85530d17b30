// Every private window message of the client, the hall's WM_COPYDATA kinds and the client's
// timers, each defined here and nowhere else. One line each: sender -> receiver (posted, sent or a
// thread message); wParam; lParam; who frees what they point to. A number is used twice only for
// two receivers that never see each other's message (0x85B4: the frame's skin command, the wait
// dialog's skin file). Portable: the system's bases are spelled without <windows.h>.
#pragma once

#include "platform/compat/compat.h"

enum : UINT {
    LC_WM_CLOSE = 0x0010,  // WM_CLOSE
    LC_WM_USER = 0x0400,   // WM_USER
    LC_WM_APP = 0x8000,    // WM_APP
};

// ---- The socket layers ----------------------------------------------------------------------

enum : UINT {
    // Winsock -> a thread's socket sink window (CAsyncSocket), posted; wParam the socket; lParam
    // the event and error (WSAGETSELECTEVENT, WSAGETSELECTERROR). Nothing to free.
    WM_SOCKET_NOTIFY = LC_WM_APP + 0x2A0,
    // Winsock -> the client socket's worker window (CQepClientSock), posted; wParam the socket;
    // lParam the event and error. Nothing to free.
    QEP_WM_SOCKET = 0x2B11,
    // The connecting thread -> the client socket's worker thread, thread message, until the
    // worker's queue takes it; 0; 0. The worker answers by setting its ready event.
    QEP_WM_READY = 0x2B12,
    // A received server message or connection event (codes CONNECTION_CLOSED, CONNECTION_ERROR):
    // the socket worker -> its notify thread or window (the communication thread), posted; the
    // communication thread -> the main frame, posted, both pointers unchanged. wParam a heap
    // MessageOrigin; lParam a heap PacketRecord. The receiver takes both (TakePostedRecords,
    // utility/net/PostedRecords.h) and frees them with FreeMessage; a failed post frees them at
    // the sender, and the communication thread frees them when it has no frame to forward to.
    WM_SERVER_MESSAGE = LC_WM_USER + 1001,
};

// ---- The communication thread and its wait dialog -------------------------------------------

enum : UINT {
    // The user-interface thread -> the communication thread, thread message, once the main
    // window exists; wParam the main frame's window; 0.
    WM_COMM_SET_TARGET = 0x854D,
    // The user-interface thread (CGameCommThread::Stop) -> the communication thread, thread
    // message; 0; 0. The thread destroys its windows and ends.
    WM_COMM_QUIT = 0x854E,
    // Any thread (PostStatusText) -> the communication thread, thread message; wParam a posted
    // text (NewPostedText) to show in the wait dialog, or 0 to hide it; lParam seconds before the
    // dialog hides itself (0: it stays). The communication thread frees the text (TakePostedText);
    // a failed post frees it at the sender.
    WM_COMM_STATUS_TEXT = 0x8550,
    // The wait dialog itself (on creation) and the main frame (on a skin switch) -> the wait
    // dialog, sent; wParam a posted text, the path of the skin's settings file; 0. The dialog
    // frees the text. (Same number as FRAME_MSG_SKIN_COMMAND, for another window.)
    WM_WAITDLG_SKIN = 0x85B4,
};

// ---- The main frame and its panes -----------------------------------------------------------

enum : UINT {
    // The frame core, when the hall window is gone or entering the game failed -> the main
    // frame, posted; 0; 0. It is WM_CLOSE.
    FRAME_MSG_CLOSE = LC_WM_CLOSE,
    // The frame's ShowSkinMenu -> the main frame, posted; wParam a SkinMenuRecord registered in
    // FramePostedPointers (four ints, the fourth the menu's vertical offset); 0. The frame takes
    // and frees it; a record it cannot take is refused.
    FRAME_MSG_SHOW_SKIN_MENU = LC_WM_USER + 804,
    // The frame core, once the game was entered on the server (request 200110) -> the main frame,
    // sent; 0; 0. The frame starts its panes and the engine.
    FRAME_MSG_START = 0x85B1,
    // The frame, for a command chosen in the skin menu -> the main frame, posted; wParam the
    // command (20000 skin download page, 20001 to 20064 skin number command - 20001); 0.
    // (Same number as WM_WAITDLG_SKIN, for another window.)
    FRAME_MSG_SKIN_COMMAND = 0x85B4,
    // Anyone -> the chat pane, sent; 0; 0. The pane clears its output.
    WM_CHAT_CLEAR = 0x85B3,
    // Anyone (CGameApp::AppendChatText) -> the chat pane, sent with SendPaneRecord; wParam the
    // markup text, which the sender keeps; 0. The pane takes only a registered text.
    WM_CHAT_APPEND = 0x85B5,
    // The player list -> the chat pane, sent with SendPaneRecord; wParam the new input text, which
    // the sender keeps; 0.
    WM_CHAT_SET_INPUT = 0x85B6,
    // The face picker (CFacePickerWnd) -> its notify window (the chat pane), sent; wParam the
    // chosen face's number; 0.
    WM_FACE_CHOSEN = 0x85B7,
    // The chat pane's link notification -> the pane itself, sent with SendPaneRecord; wParam a
    // ChatLinkRecord (the link's range and text), which the sender keeps; 0.
    WM_CHAT_LINK = 0x85B8,
    // A URL command of a CCommandHtmlCtrl (its HandleUrl, for a "zorold:" or "zornew:" address)
    // -> that control, posted; and the control -> its parent for the member-close command while
    // its member-close switch is on. wParam the IUrlCommand; 0. The receiver runs and deletes
    // it; the control takes only the commands it made, since any process can post the number.
    WM_URL_COMMAND = 0x85B9,
    // The frame's hall-record handler, once the hand-over (kind HALL_KIND_TABLE) was stored and
    // the user's own record matched -> the main frame itself, posted; 0; 0.
    FRAME_MSG_TABLE_HANDED_OVER = 0x8615,
    // The frame core, after FRAME_MSG_TABLE_HANDED_OVER and the portraits -> the main frame,
    // posted; 0; 0. The frame enters the game on the server (request 200110).
    FRAME_MSG_ENTER_GAME = 0x8616,
    // The notice download thread -> the main frame, posted; wParam a notice job registered in
    // FramePostedPointers; 0. The frame takes and frees it.
    FRAME_MSG_NOTICE_DOWNLOADED = 0x8617,
    // The web-page thread -> the main frame, posted; wParam a web-page record registered in
    // FramePostedPointers; 0. The frame takes and frees it.
    FRAME_MSG_WEB_PAGE_OPENED = 0x8618,
    // The frame's OnGameRecord, for a hall record of kind HALL_KIND_FOR_GAME -> the main frame
    // itself, sent; wParam the deciphered record; lParam its length. The sender keeps the record;
    // the frame refuses any other pointer, since any process can send the number.
    FRAME_MSG_GAME_HALL_RECORD = 0x8679,
    // The look-at-cards popup (the user's answer) -> the player list pane that showed it, posted
    // with PostPaneRecord; wParam a heap PaneAnswer {requester's user id, 1 agree or 0 refuse},
    // which the pane takes and frees; 0.
    WM_LOOK_ANSWER = 0x867A,
    // The quit-vote popup (the user's answer) -> the player list pane, posted with PostPaneRecord;
    // wParam a heap PaneAnswer {requester's user id, 1 agree or 0 refuse}; 0.
    WM_QUIT_VOTE_ANSWER = 0x8D20,
    // The welfare worker -> the main frame, posted; 0; 0. The frame runs the automatic welfare
    // attempt on its own thread (CWelfare::TryAutoApply).
    GAME_MSG_WELFARE_ATTEMPT = LC_WM_USER + 805,
};

// ---- The hall -------------------------------------------------------------------------------

enum : UINT {
    // The application (AttachMainWindow) -> the hall, SendMessageTimeout (5000 ms); wParam the main
    // frame's window; lParam the table number.
    HALL_MSG_ATTACH = 0x9105,
    // The notification handler, for notification 211025 -> the hall, posted; wParam the main
    // frame's window; lParam the first int of the notification's body.
    HALL_MSG_TABLE_NOTICE = 0x9107,
    // The player list (ShowUserDetails) -> the hall, posted; wParam the main window; lParam the
    // user id whose details the hall shows.
    HALL_MSG_USER_DETAILS = 0x9108,
    // RequestSignFromHall -> the hall, posted; wParam the wait dialog's window, which receives the
    // answer (kind HALL_KIND_SIGN_ANSWER); lParam the request's token.
    HALL_MSG_SIGN_REQUEST = 0x910C,
    // A URL command of a web pane (zorapp://changeclothing/, zorapp://becomemember/) -> the hall's
    // frame window, posted; wParam the user id; lParam 0.
    HALL_MSG_CHANGE_CLOTHING = 0x86EF,
    HALL_MSG_BECOME_MEMBER = 0x86F0,
};

// WM_COPYDATA kinds (COPYDATASTRUCT::dwData). Every record is enciphered with the hall-record key
// but the exit record; the sender keeps the bytes (WM_COPYDATA is sent).
enum : DWORD {
    HALL_KIND_TABLE = 1,              // hall -> main frame: the table hand-over
    HALL_KIND_EXIT = 2,               // client -> hall: the exit record (188 bytes, plain)
    HALL_KIND_LOOKER_ON = 4,          // hall -> main frame: the PlayerRecord of a new looker-on
    HALL_KIND_EXIT_DISCONNECTED = 5,  // client -> hall: the exit record, disconnected while playing
    HALL_KIND_PLAYER_LEFT = 6,        // hall -> main frame: the player-left record
    HALL_KIND_FOR_GAME = 7,           // hall -> main frame: handed on to the game's frame unchanged
    HALL_KIND_OPEN_PAGE = 11,         // client -> hall: the open-page record (544 bytes)
    // hall -> main frame: content not known to the framework; handed to the frame's OnHallRecord13
    // hook, which does nothing by default.
    HALL_KIND_FRAME_HOOK = 13,
    HALL_KIND_SIGN_ANSWER = 14,       // hall -> wait dialog: the answer to HALL_MSG_SIGN_REQUEST
    HALL_KIND_ROOM_SWITCH = 15,       // client -> hall: the room-switch record (160 bytes)
};

// ---- Timers, by window ----------------------------------------------------------------------

// The main frame's.
enum : UINT_PTR {
    FRAME_TIMER_HALL_WATCH = 1,     // every second: the client quits when the hall window is gone
    FRAME_TIMER_NOTICE = 2,         // queues the notice download
    FRAME_TIMER_DELAYED_CLOSE = 3,  // closes the frame when a count-down box ran out
    FRAME_TIMER_SKIN_APPLY = 4,     // applies a chosen skin (1 ms after FRAME_MSG_SKIN_COMMAND)
    FRAME_TIMER_LATENCY = 5,        // reports the requests' reply times (request 201020)
    FRAME_TIMER_IDLE = 1005,        // sends an idle player away
};
// The wait dialog's: hides it after the seconds of WM_COMM_STATUS_TEXT.
const UINT_PTR WAITDLG_TIMER_AUTO_HIDE = 100;
// CColorBandStatic's: one step of the moving colour bands.
const UINT_PTR BAND_TIMER_STEP = 1;
// CSlidePopupDlg's: one step of the slide, and the stay before it slides back.
const UINT_PTR POPUP_TIMER_MOVE = 10;
const UINT_PTR POPUP_TIMER_STAY = 100;
// The count-down boxes': one second of the count-down.
const UINT_PTR COUNTDOWN_TIMER_SECOND = 1;
// CSkinTabCtrl's: the repeat of a held scroll button, and the start of a tab's drag.
const UINT_PTR TAB_TIMER_REPEAT = 1;
const UINT_PTR TAB_TIMER_DRAG = 2;

#ifdef _WIN32
static_assert(LC_WM_CLOSE == WM_CLOSE && LC_WM_USER == WM_USER && LC_WM_APP == WM_APP,
              "the system's message bases");
#endif
