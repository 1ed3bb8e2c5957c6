import { ArrowUp } from "lucide-react";
import { useEffect, useState } from "react";
import { toast } from "../notify/toast";
import { checked, errorText, invoke, invokeChecked, listenWhileMounted } from "../bridge/bridge";
import { downloadProgressSchema, textReply, updateCheckResultSchema, type UpdateCheckResult } from "../bridge/replies";
import { useLatestRequest } from "../ui/useLatestRequest";

/** "Application Updates" of the settings screen. */
export function UpdateSection() {
  const [checking, setChecking] = useState(false);
  const [downloading, setDownloading] = useState(false);
  const [progress, setProgress] = useState(0);
  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  const [error, setError] = useState("");
  const [version, setVersion] = useState("0.2.0");
  const requests = useLatestRequest();

  useEffect(() => {
    const isLatest = requests.begin();
    invokeChecked("get_app_version", textReply).then(
      (v) => isLatest() && v !== null && setVersion(v),
      (e) => console.error("❌ get_app_version failed:", errorText(e)),
    );
    const stops = [
      listenWhileMounted("update-download-progress", (e) =>
        setProgress(Math.round(checked("payload of update-download-progress", downloadProgressSchema, e.payload)?.percentage ?? 0)),
      ),
      listenWhileMounted("update-download-complete", () => console.log("✅ Update download complete")),
      listenWhileMounted("update-installed", () => {
        toast.success("Update installed! Please restart the application.");
        setDownloading(false);
      }),
    ];
    return () => {
      requests.cancel();
      stops.forEach((stop) => stop());
    };
  }, [requests]);

  const check = async () => {
    setChecking(true);
    setError("");
    setResult(null);
    try {
      const reply = await invokeChecked("check_for_updates", updateCheckResultSchema);
      setResult(reply);
      if (reply?.available) toast.success(["New version", reply.latest_version, "available!"].join(" "));
      else toast.info("You're running the latest version!");
    } catch (e) {
      setError(errorText(e));
      toast.error("Failed to check for updates");
    } finally {
      setChecking(false);
    }
  };

  const install = async () => {
    setDownloading(true);
    setProgress(0);
    setError("");
    toast.info("Starting update download...");
    try {
      console.log("📦 Update:", await invoke("download_and_install_update"));
    } catch (e) {
      setError(errorText(e));
      toast.error("Failed to download update");
      setDownloading(false);
    }
  };

  const available = result?.available === true;
  return (
    <section className="rounded-lg border p-4">
      <h2 className="mb-3 flex items-center gap-2 text-lg font-semibold">
        <ArrowUp className="h-5 w-5" aria-hidden /> Application Updates
      </h2>
      <div className="mb-3 flex gap-8 text-sm">
        <div>
          <p className="text-muted-foreground">Current Version</p>
          <p className="font-medium">{version}</p>
        </div>
        {available && (
          <div>
            <p className="text-muted-foreground">Latest Version</p>
            <p className="font-medium">{result.latest_version}</p>
          </div>
        )}
      </div>
      {result?.release_notes && (
        <div className="mb-3 rounded-md bg-muted p-3 text-sm">
          <p className="font-medium">What's New:</p>
          <p className="whitespace-pre-line">{result.release_notes}</p>
        </div>
      )}
      {error && <div className="mb-3 rounded-md border border-red-300 bg-red-50 p-3 text-sm text-red-800">{error}</div>}
      {downloading && (
        <div className="mb-3 text-sm">
          <p>
            Downloading update... {progress}%
          </p>
          <div className="mt-1 h-2 w-full rounded bg-gray-200">
            <div className="h-full rounded bg-[hsl(var(--primary))]" style={{ width: `${progress}%` }} />
          </div>
        </div>
      )}
      <div className="flex gap-2">
        <button
          type="button"
          disabled={checking || downloading}
          onClick={() => void check()}
          className="rounded-md border px-3 py-1.5 text-sm disabled:opacity-60"
        >
          {checking ? "Checking..." : "Check for Updates"}
        </button>
        {available && (
          <button
            type="button"
            disabled={downloading}
            onClick={() => void install()}
            className="rounded-md bg-[hsl(var(--primary))] px-3 py-1.5 text-sm text-white disabled:opacity-60"
          >
            {downloading ? "Downloading..." : "Download & Install"}
          </button>
        )}
      </div>
      <p className="mt-2 text-xs text-muted-foreground">
        {available
          ? "Click 'Download & Install' to update. The app will need to be restarted."
          : "Click 'Check for Updates' to see if a new version is available."}
      </p>
    </section>
  );
}
