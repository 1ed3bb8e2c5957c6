import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { errorText, invoke } from "../bridge/bridge";
import { HIGHLIGHTED_ENTRY } from "../ui/marks";
import { DEBUG_SECTIONS, resultText, type DebugEntry, type Variant } from "./entries";

export type DebugOutcome = { entry: DebugEntry; at: Date } & ({ ok: true; text: string } | { ok: false; error: string });

const HOVER: Record<Variant, string> = {
  default: "data-[highlighted]:bg-gray-100",
  success: "data-[highlighted]:bg-green-50",
  warning: "data-[highlighted]:bg-yellow-50",
  danger: "data-[highlighted]:bg-red-50",
};

export async function runDebugEntry(entry: DebugEntry): Promise<DebugOutcome> {
  console.log(`🔧 ${entry.title}`);
  try {
    const value = typeof entry.action === "string" ? await invoke(entry.action) : await entry.action();
    return { entry, at: new Date(), ok: true, text: resultText(value) };
  } catch (error) {
    console.error(`❌ ${entry.title} failed:`, errorText(error));
    return { entry, at: new Date(), ok: false, error: errorText(error) };
  }
}

/** The avatar menu's diagnostic entries; each outcome is handed to `onOutcome` and the menu stays open. */
export function DebugToolsPanel({ onOutcome }: { onOutcome: (outcome: DebugOutcome) => void }) {
  return (
    // The list scrolls, so it takes the focus itself: its entries are reached with the arrows, not Tab.
    <div role="group" aria-label="Debug tools" tabIndex={0} className="h-64 overflow-y-auto pr-1" data-testid="debug-tools">
      {DEBUG_SECTIONS.map((section, index) => (
        <div key={section.heading ?? `section-${index}`} className={index > 0 ? "mt-2 border-t pt-2" : ""}>
          {section.heading && (
            <DropdownMenu.Label className="px-2 py-1 text-[10px] font-semibold tracking-widest text-gray-600 uppercase">
              {section.heading}
            </DropdownMenu.Label>
          )}
          {section.entries.map((entry) => (
            <DropdownMenu.Item
              key={`${entry.title}-${entry.icon}-${index}`}
              onSelect={(event) => {
                event.preventDefault();
                void runDebugEntry(entry).then(onOutcome);
              }}
              className={`flex w-full cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-left outline-none ${HOVER[entry.variant]} ${HIGHLIGHTED_ENTRY}`}
            >
              <span aria-hidden>{entry.icon}</span>
              <span className="min-w-0">
                <span className="block truncate text-sm font-medium">{entry.title}</span>
                <span className="block truncate text-xs text-muted-foreground">{entry.description}</span>
              </span>
            </DropdownMenu.Item>
          ))}
        </div>
      ))}
    </div>
  );
}
