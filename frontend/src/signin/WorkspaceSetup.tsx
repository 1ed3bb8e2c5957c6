import { Check, LoaderCircle } from "lucide-react";
import type { StatusLine } from "./signInFlow";

function ChecklistItem({ state, children }: { state: "done" | "busy" | "todo"; children: string }) {
  return (
    <li className={`flex items-center gap-2 text-sm ${state === "todo" ? "text-gray-400" : "text-gray-700"}`}>
      {state === "done" && <Check className="h-4 w-4 text-green-600" aria-label="done" />}
      {state === "busy" && <LoaderCircle className="h-4 w-4 animate-spin text-blue-600" aria-hidden />}
      {state === "todo" && <span className="h-4 w-4 rounded-full border border-gray-300" aria-hidden />}
      {children}
    </li>
  );
}

/** The dimmed overlay while a sign-in runs; steps tick as their status lines arrive. */
export function WorkspaceSetup({ tokenStatus, servicesStatus }: { tokenStatus: StatusLine | null; servicesStatus: StatusLine | null }) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/40" role="status">
      <div className="w-80 rounded-xl bg-white p-6 shadow-xl">
        <p className="mb-4 font-semibold text-gray-900">Setting up your workspace...</p>
        <ul className="space-y-2">
          <ChecklistItem state="done">Authenticating with server</ChecklistItem>
          <ChecklistItem state={tokenStatus ? "done" : "busy"}>Securing access credentials</ChecklistItem>
          <ChecklistItem state={servicesStatus ? "done" : "busy"}>Initializing desktop services</ChecklistItem>
          <ChecklistItem state="busy">Loading your preferences...</ChecklistItem>
          <ChecklistItem state="todo">Preparing workspace</ChecklistItem>
        </ul>
        <p className="mt-4 text-xs text-gray-500">This may take a few moments on first login</p>
      </div>
    </div>
  );
}
