// The reminder scheduler on the host's notification service and the page's timers.
import { hostInvoker, type HostInvoker } from "../core/hostInvoker";
import { createReminderScheduler, type ActiveReminderScheduler } from "./reminders";

export const NOTIFICATION_TITLE = "Tallyfern";

export function hostReminderScheduler(invoke: HostInvoker = hostInvoker): ActiveReminderScheduler {
  return createReminderScheduler({
    requestPermission: async () =>
      (await invoke("notification_permission")) === "granted" ||
      (await invoke("request_notification_permission")) === "granted",
    notify: async (text) => {
      await invoke("notify", { title: NOTIFICATION_TITLE, body: text });
    },
    setTimeout: (callback, ms) => setTimeout(callback, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    setInterval: (callback, ms) => setInterval(callback, ms),
    clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
    now: () => new Date(),
  });
}
