// A window with its own thread and message loop, as the hall and the wait dialog have, for the
// tests of the hall's window messages. The handler sees WM_COPYDATA and messages from WM_USER on.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Lets a test exchange messages with a window that is served by another thread. The constructor
// returns once that thread has published the window handle, and the destructor asks the loop to
// end and joins the thread. The handler runs on the window's thread, so data it shares with the
// test needs its own synchronisation.
typedef std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> WindowHandler;

class WindowThread {
public:
    explicit WindowThread(WindowHandler handler, const char* className = "HallLinkTestWindow")
        : m_handler(std::move(handler)), m_className(className) {
        // Started in the body, not the initialiser list, because the thread uses m_lock, m_ready
        // and m_window, which are declared after m_thread.
        m_thread = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> hold(m_lock);
        m_ready.wait(hold, [this] { return m_window != nullptr; });
    }
    ~WindowThread() {
        PostMessageA(m_window, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        // The pointer is null until Run stores it, so messages sent during creation get the
        // default handling.
        auto* handler = reinterpret_cast<WindowHandler*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (handler && (msg >= WM_USER || msg == WM_COPYDATA)) return (*handler)(hwnd, msg, wParam, lParam);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    void Run() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = m_className.c_str();
        // For a class name already registered this call fails and the existing class serves; that
        // works because Proc finds its handler per window.
        RegisterClassA(&wc);
        HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_handler));
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_window = window;
        }
        m_ready.notify_all();
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            // Leaving the loop here lets DestroyWindow run on the thread that created the window,
            // as Windows requires.
            if (msg.message == WM_CLOSE && msg.hwnd == window) break;
            DispatchMessageA(&msg);
        }
        DestroyWindow(window);
    }

    WindowHandler m_handler;
    std::string m_className;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_ready;
    HWND m_window = nullptr;
};
