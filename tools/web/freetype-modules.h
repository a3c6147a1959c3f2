/* The FreeType modules the browser build registers: the bundled fonts are TrueType and
 * CFF-flavoured OpenType (the CJK faces), drawn anti-aliased, hinted lightly by the
 * auto-hinter. The bitmap, Type 1, PFR and SVG formats and the other renderers are left out
 * (tools/web-deps). */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
