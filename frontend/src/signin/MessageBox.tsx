import { CircleAlert, CircleX } from "lucide-react";
import type { MessageCategory } from "./classifyLoginError";

const STYLES: Record<MessageCategory, { box: string; icon: "cross" | "alert"; extra?: string }> = {
  account: {
    box: "border-orange-300 bg-orange-50 text-orange-800",
    icon: "cross",
    extra: "If you believe this is an error, please contact your system administrator.",
  },
  auth: { box: "border-red-300 bg-red-50 text-red-800", icon: "cross" },
  validation: { box: "border-yellow-300 bg-yellow-50 text-yellow-800", icon: "alert" },
  network: {
    box: "border-blue-300 bg-blue-50 text-blue-800",
    icon: "alert",
    extra: "Check your connection and try again.",
  },
  server: {
    box: "border-red-300 bg-red-50 text-red-800",
    icon: "cross",
    extra: "If this problem persists, please contact support.",
  },
};

export function MessageBox({ text, category }: { text: string; category?: MessageCategory | null }) {
  const style = STYLES[category ?? "server"] ?? STYLES.server;
  const Icon = style.icon === "cross" ? CircleX : CircleAlert;
  return (
    <div role="alert" data-category={category ?? "server"} className={`flex gap-2 rounded-md border p-3 text-sm ${style.box}`}>
      <Icon className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
      <div>
        <p>{text}</p>
        {style.extra && <p className="mt-1 text-xs opacity-80">{style.extra}</p>}
      </div>
    </div>
  );
}
