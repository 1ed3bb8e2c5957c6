import { useEffect, type ReactNode } from "react";
import { toast } from "../notify/toast";
import { errorText, invoke, invokeChecked, listenWhileMounted } from "../bridge/bridge";
import { updateCheckResultSchema } from "../bridge/replies";

export const UPDATE_CHECK_DELAY_MS = 3000;

export async function restartApp(): Promise<void> {
  try {
    await invoke("restart_app");
  } catch (error) {
    console.error("❌ Restart failed:", errorText(error));
    toast.error("Please restart the app manually");
  }
}

async function checkForUpdate(): Promise<void> {
  try {
    const result = await invokeChecked("check_for_updates", updateCheckResultSchema);
    if (result?.available)
      toast.info(["New version", result.latest_version, "available! Go to Settings > Update to install."].join(" "), {
        duration: 8000,
        action: { label: "Dismiss", onClick: () => {} },
      });
    else console.log("✅ No update available");
  } catch (error) {
    console.warn("⚠️ Update check failed:", errorText(error));
  }
}

/** Looks for an update once, shortly after start, and announces installed updates. */
export function UpdateChecker({ children }: { children?: ReactNode }) {
  useEffect(() => {
    const timer = setTimeout(() => void checkForUpdate(), UPDATE_CHECK_DELAY_MS);
    const stopListening = listenWhileMounted("update-installed", () =>
      toast.success("Update installed successfully! Restart the app to apply changes.", {
        duration: 10_000,
        action: { label: "Restart Now", onClick: () => void restartApp() },
      }),
    );
    return () => {
      clearTimeout(timer);
      stopListening();
    };
  }, []);
  return <>{children}</>;
}
