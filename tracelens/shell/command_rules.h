// Enable and check rules of the frame's commands, as one function of the frame's state so the
// rules are tested without a window. The frame applies them to every action of a command id.
#pragma once

namespace qn {

struct FrameState {
  bool connected = false;  // CAppConfig m_bConnected
  bool saveable = false;   // CAppConfig m_bSaveable
  bool mini = false;       // the decode library runs in mini mode
  bool heartbeat = true;   // m_bHeartbeat
  int app_look = 215;      // m_nAppLook
};

struct CommandState {
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};

// The state of command `id`; commands without a rule are enabled and not checkable.
CommandState CommandStateOf(int id, const FrameState& state);

}  // namespace qn
