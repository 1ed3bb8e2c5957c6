import type { Preferences } from "./useProfile";

function ReadOnly({ id, label, value }: { id: string; label: string; value: string }) {
  return (
    <div>
      <label htmlFor={id} className="mb-1 block text-sm font-medium">
        {label}
      </label>
      <input id={id} value={value} disabled className="w-full rounded-md border bg-muted px-3 py-2 text-sm text-muted-foreground" />
    </div>
  );
}

/** The organisation's settings for the user, as the service sends them; nothing here can be changed. */
export function PreferencesSection({ preferences: p }: { preferences: Preferences }) {
  return (
    <div className="grid grid-cols-2 gap-4">
      <ReadOnly id="pref-blur" label="Blur Screenshots" value={p.blurScreenshot ? "Enabled" : "Disabled"} />
      <ReadOnly id="pref-delete" label="Can Delete Screenshots" value={p.deleteScreenshots ? "Yes" : "No"} />
      <ReadOnly id="pref-edit" label="Edit Time Access" value={p.editTimeAccess ? "Enabled" : "Disabled"} />
      <ReadOnly
        id="pref-approval"
        label="Manual Time Approval"
        value={p.approveManualTime ? p.approveManualTime.replaceAll("_", " ") : "Not set"}
      />
      <ReadOnly id="pref-call" label="Call Time Out" value={String(p.callTimeoutDisplay)} />
    </div>
  );
}
